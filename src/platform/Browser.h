#pragma once

#include <string>

namespace brindlet {

// Hands an outside link to the user's default browser. Returns at once; a failure to launch is
// not reported (the link simply does not open).
void openInDefaultBrowser(const std::string& uri);

}  // namespace brindlet
