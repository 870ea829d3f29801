#pragma once

#include <string>

namespace brindlet {

// A random UUID in upper case ("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"), as note ids and
// per-run folder names use it.
std::string newUUID();

}  // namespace brindlet
