#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace brindlet {

// One global keyboard shortcut: a key name in the web platform's keyboard-code form ("KeyT",
// "Digit5", "F6", "Space") plus four modifier flags. May hold any key name; validate() refuses
// the unusable ones.
struct Shortcut {
  std::string key;
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;

  // ⌃⌥Space, the default of the open shortcut.
  static Shortcut open();

  // Modifier symbols (⌃ ⌥ ⇧ ⌘) followed by the key without its "Key"/"Digit" prefix.
  std::string display() const;

  // Throws PreferencesError (invalidShortcut or systemCopyShortcut).
  void validate() const;

  // Throws DecodingError when a member is missing or of another type; other members are ignored.
  static Shortcut fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;

  bool operator==(const Shortcut&) const = default;
};

}  // namespace brindlet

template <>
struct std::hash<brindlet::Shortcut> {
  std::size_t operator()(const brindlet::Shortcut& shortcut) const noexcept;
};
