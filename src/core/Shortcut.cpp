/*
 * Handles a keyboard shortcut made of a key name and four modifier flags: its display text, its
 * rules, its JSON form and its hash. fromJson() reads the fields without applying the rules, so a
 * shortcut that was read or built by hand is checked only when validate() is called.
 */
#include "Shortcut.h"

#include <algorithm>
#include <vector>

#include "JsonFields.h"
#include "PreferencesError.h"

namespace brindlet {
namespace {

// 26 letters, 10 digits, F1 to F11 and Space make the 48 reserved names; F12 is not accepted.
std::vector<std::string> allowedKeyNames() {
  std::vector<std::string> names;
  names.reserve(48);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    names.push_back(std::string("Key") + letter);
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    names.push_back(std::string("Digit") + digit);
  }
  for (int number = 1; number <= 11; ++number) {
    names.push_back("F" + std::to_string(number));
  }
  names.push_back("Space");
  return names;
}

void removeAll(std::string& text, const std::string& part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

}  // namespace

Shortcut Shortcut::open() {
  // The flags go in the order control, alt, shift, meta, so this is Control-Alt-Space.
  return Shortcut{"Space", true, true, false, false};
}

// The modifier signs come in a fixed order, then the key without its prefix: "Digit4" with meta
// shows as "⌘4".
std::string Shortcut::display() const {
  std::string text;
  if (control) {
    text += "\u2303";
  }
  if (alt) {
    text += "\u2325";
  }
  if (shift) {
    text += "\u21E7";
  }
  if (meta) {
    text += "\u2318";
  }
  std::string name = key;
  if (name != "Space") {
    removeAll(name, "Key");
    removeAll(name, "Digit");
  }
  return text + name;
}

void Shortcut::validate() const {
  const std::vector<std::string> allowed = allowedKeyNames();
  const bool knownKey = std::find(allowed.begin(), allowed.end(), key) != allowed.end();
  // Shift alone never makes a shortcut: Shift plus a letter is ordinary typing.
  if (!knownKey || !(control || alt || meta)) {
    throw PreferencesError(PreferencesError::Kind::invalidShortcut);
  }
  // Plain Control-C and Command-C stay free for copying.
  if (key == "KeyC" && !alt && !shift && (control != meta)) {
    // The comparison holds when exactly one of the two is down, so Control-Command-C passes, as
    // does Control-Shift-C.
    throw PreferencesError(PreferencesError::Kind::systemCopyShortcut);
  }
}

Shortcut Shortcut::fromJson(const nlohmann::json& value) {
  json_fields::requireObject(value, "");
  return Shortcut{
      json_fields::requiredString(value, "key"), json_fields::requiredBool(value, "control"),
      json_fields::requiredBool(value, "alt"), json_fields::requiredBool(value, "shift"),
      json_fields::requiredBool(value, "meta")};
}

nlohmann::json Shortcut::toJson() const {
  return nlohmann::json{
      {"key", key}, {"control", control}, {"alt", alt}, {"shift", shift}, {"meta", meta}};
}

}  // namespace brindlet

std::size_t std::hash<brindlet::Shortcut>::operator()(
    const brindlet::Shortcut& shortcut) const noexcept {
  std::size_t seed = std::hash<std::string>{}(shortcut.key);
  // Each modifier has a bit of its own, so the 16 combinations give different numbers: control
  // with shift is 1 | 4 = 5.
  const unsigned flags = (shortcut.control ? 1U : 0U) | (shortcut.alt ? 2U : 0U) |
                         (shortcut.shift ? 4U : 0U) | (shortcut.meta ? 8U : 0U);
  seed ^= flags + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
