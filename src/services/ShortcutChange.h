#pragma once

// The vocabulary of shortcut resolution: which shortcut, what was asked for, what was
// registered instead.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "AppPreferences.h"
#include "Shortcut.h"

namespace brindlet {

enum class ShortcutTarget { text, open };

// "text" or "open".
std::string shortcutTargetName(ShortcutTarget target);
// Nothing for any other text.
std::optional<ShortcutTarget> shortcutTargetFromName(const std::string& name);

// One shortcut the system refused, and the alternative registered in its place.
struct ShortcutChange {
  ShortcutTarget target = ShortcutTarget::text;
  Shortcut requested;
  Shortcut replacement;

  // {"target", "requested", "replacement"}; reading requires all three (DecodingError).
  nlohmann::json toJson() const;
  static ShortcutChange fromJson(const nlohmann::json& value);

  bool operator==(const ShortcutChange&) const = default;
};

// What a resolution registered: the preferences with replaced shortcuts put in (everything
// else unchanged) and one change per replaced shortcut, in registration order.
struct ShortcutResolution {
  AppPreferences preferences;
  std::vector<ShortcutChange> changes;
};

nlohmann::json shortcutChangesToJson(const std::vector<ShortcutChange>& changes);
// Throws DecodingError when the value is not a list of change objects.
std::vector<ShortcutChange> shortcutChangesFromJson(const nlohmann::json& list);

// The kept list after re-checking the stored shortcuts: entries for a target the fresh
// resolution reports again are replaced by the fresh ones (appended in their order).
std::vector<ShortcutChange> mergeRecheckedChanges(const std::vector<ShortcutChange>& kept,
                                                  const std::vector<ShortcutChange>& fresh);

// The kept list after saving `requested` over `old`: an entry goes when its target is the
// edited one, when the fresh changes report its target again, or when the user asked for
// another shortcut for its target than `old` had; then the fresh changes are appended. So a
// hint stays only while the user leaves that shortcut alone.
std::vector<ShortcutChange> mergeSavedChanges(const std::vector<ShortcutChange>& kept,
                                              const std::vector<ShortcutChange>& fresh,
                                              std::optional<ShortcutTarget> editing,
                                              const AppPreferences& requested,
                                              const AppPreferences& old);

}  // namespace brindlet
