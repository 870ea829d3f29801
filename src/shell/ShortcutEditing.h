#pragma once

// The global shortcuts as the shell edits them, and the changes made to them (PreferencesEditing
// does it).

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "ShortcutChange.h"
#include "ShortcutRecording.h"

namespace brindlet {

struct AppPreferences;

class ShortcutEditing {
 public:
  virtual ~ShortcutEditing() = default;

  // Makes a new settings record effective; throws before anything is saved when a shortcut is
  // invalid, duplicated or refused, and after restoring the registered pair when saving fails.
  virtual void savePreferences(const AppPreferences& prefs,
                               std::optional<ShortcutTarget> editing) = 0;
  // Creates the shortcut service; releasing it unregisters its shortcuts.
  virtual void startHotKeys() = 0;
  virtual void dropHotKeys() = 0;

  // The replacements made for taken shortcuts, as the pages are shown them.
  virtual const std::vector<ShortcutChange>& shortcutChangeList() const = 0;
  // The same list as the preferences message carries it ("target", "requested", "replacement").
  virtual const nlohmann::json& shortcutChanges() const = 0;
  virtual void clearShortcutChanges() = 0;
  // Replaces the list outright without registering anything (conflicts the self-check
  // simulates); sends nothing.
  virtual void replaceShortcutChanges(std::vector<ShortcutChange> changes) = 0;

  // Re-resolves the stored shortcuts against the desktop and publishes the result; reports its
  // own errors.
  virtual void refreshShortcutAvailability() = 0;

  virtual const ShortcutRecording& shortcutRecording() const = 0;
  virtual void finishShortcutRecording(bool cancelled) = 0;
};

}  // namespace brindlet
