/*
 * Turns X keysyms into the key names that shortcut recording reports, and packs a recorded stroke
 * into a JSON message. The message function names a stroke through the list overload, which tries
 * the single-keysym overload on each entry until one gives a real name. Nothing is kept between
 * calls.
 */
#include "ShortcutKeyNames.h"

namespace brindlet {
namespace {

// X keysym values (X11/keysymdef.h); this layer sees no X headers.
constexpr unsigned keysymSpace = 0x20;
constexpr unsigned keysymDigit0 = 0x30;
constexpr unsigned keysymDigit9 = 0x39;
constexpr unsigned keysymUpperA = 0x41;
constexpr unsigned keysymUpperZ = 0x5a;
constexpr unsigned keysymLowerA = 0x61;
constexpr unsigned keysymLowerZ = 0x7a;
constexpr unsigned keysymEscape = 0xff1b;
constexpr unsigned keysymF1 = 0xffbe;
// Function keysyms are consecutive: 0xffc8 - 0xffbe = 10, so the range covers eleven keys.
constexpr unsigned keysymF11 = 0xffc8;

const char* const unknownKey = "Unknown";

}  // namespace

std::string shortcutKeyName(unsigned keysym) {
  if (keysym >= keysymLowerA && keysym <= keysymLowerZ) {
    // For 't', 0x74 - 0x61 = 19 and 'A' + 19 is 'T', giving "KeyT".
    return std::string("Key") + char('A' + (keysym - keysymLowerA));
  }
  if (keysym >= keysymUpperA && keysym <= keysymUpperZ) {
    return std::string("Key") + char('A' + (keysym - keysymUpperA));
  }
  if (keysym >= keysymDigit0 && keysym <= keysymDigit9) {
    return std::string("Digit") + char('0' + (keysym - keysymDigit0));
  }
  if (keysym >= keysymF1 && keysym <= keysymF11) {
    return "F" + std::to_string(keysym - keysymF1 + 1);
  }
  if (keysym == keysymSpace) {
    return "Space";
  }
  if (keysym == keysymEscape) {
    return "Escape";
  }
  return unknownKey;
}

// An empty list gives "Unknown". For {0x21, 0x31} the first value lies in no range and the second
// gives "Digit1".
std::string shortcutKeyName(const std::vector<unsigned>& keysyms) {
  for (unsigned keysym : keysyms) {
    std::string name = shortcutKeyName(keysym);
    if (name != unknownKey) {
      return name;
    }
  }
  return unknownKey;
}

nlohmann::json shortcutKeyMessage(const RecordedKeyStroke& stroke) {
  const std::string name = shortcutKeyName(stroke.keysyms);
  // A release reports "repeat" as false even when the stroke has the flag set.
  return nlohmann::json{{"type", "shortcutKey"},
                        {"code", name},
                        {"key", name},
                        {"down", stroke.down},
                        {"control", stroke.control},
                        {"alt", stroke.alt},
                        {"shift", stroke.shift},
                        {"meta", stroke.meta},
                        {"repeat", stroke.down && stroke.repeat}};
}

}  // namespace brindlet
