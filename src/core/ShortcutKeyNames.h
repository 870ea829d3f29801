#pragma once

// Key names that shortcut recording reports to the settings page, from X keysyms: the same
// names a Shortcut holds ("KeyT", "Digit5", "F6", "Space"), plus "Escape" and "Unknown".

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brindlet {

// Letters (either case) give "Key" plus the capital, digits "Digit" plus the digit, F1 to F11
// "F" plus the number, space "Space", Escape "Escape"; every other key "Unknown" (F12,
// punctuation, arrows, the keypad and so on).
std::string shortcutKeyName(unsigned keysym);

// The first of a key's keysyms that has a name of its own, else "Unknown". Looking past the
// keysym the modifiers chose finds the digit of a shifted or AZERTY digit key.
std::string shortcutKeyName(const std::vector<unsigned>& keysyms);

// One key press or release while a shortcut is being recorded.
struct RecordedKeyStroke {
  std::vector<unsigned> keysyms;  // the event's keysym first, then the key's other keysyms
  bool down = false;
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  bool repeat = false;  // an automatic repeat of a key that is already down
};

// The "shortcutKey" message: "code" and "key" (the same name), "down", the four modifiers and
// "repeat" (true only for a repeated key-down).
nlohmann::json shortcutKeyMessage(const RecordedKeyStroke& stroke);

}  // namespace brindlet
