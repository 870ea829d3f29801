#include "PreferencesEditing.h"

#include "AppPreferences.h"
#include "MessageAcceptance.h"

namespace brindlet {

// Saving, shortcut resolution and recording arrive with the settings work.
void PreferencesEditing::savePreferences(const AppPreferences&, EditingShortcut) {}
void PreferencesEditing::beginShortcutRecording(WebView*) {}
void PreferencesEditing::finishShortcutRecording(bool) {}
void PreferencesEditing::stopShortcutRecording() {}

bool PreferencesEditing::recordShortcutEvent(const LocalEvent&) {
  return false;
}

}  // namespace brindlet
