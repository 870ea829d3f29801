#pragma once

// Key names of our shortcuts ("KeyA", "Digit0", "F1", "Space") as X keysyms.

#include <optional>
#include <string>
#include <vector>

namespace brindlet {

// "Space" -> space; a name starting with "Key" and ending in a capital letter -> that letter's
// lower-case keysym; a name starting with "Digit" and ending in a digit -> that digit; otherwise
// the name after its first character read as 1 to 11 -> F1 to F11. Nothing for any other name.
std::optional<unsigned> keysymForKeyName(const std::string& name);

// The keysyms a hardware key produces in the current layout: plain, then with Shift (in the
// first group that has any). Empty without an X11 display.
std::vector<unsigned> keysymsForKeycode(unsigned keycode);

}  // namespace brindlet
