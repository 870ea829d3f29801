#pragma once

#include <string>

namespace brindlet {

// A random UUID in upper case ("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"), as note ids and
// per-run folder names use it.
std::string newUUID();

// Whether the text is a UUID in its usual form: 8-4-4-4-12 hexadecimal digits, either case.
bool isUUID(const std::string& text);

}  // namespace brindlet
