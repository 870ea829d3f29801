#include "PreferenceMessages.h"

#include "AppPreferences.h"
#include "PreferencesEditing.h"

namespace brindlet {

void PreferenceMessages::perform(const AcceptedMessage& message, WebView& sender, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::savePreferences:
      // Any JSON value may arrive here; one that is not a settings record is reported.
      editing_.savePreferences(AppPreferences::fromJson(message.preferences),
                               message.editingShortcut);
      return;
    case T::beginShortcutRecording:
      editing_.beginShortcutRecording(&sender);
      return;
    case T::endShortcutRecording:
      editing_.finishShortcutRecording(false);
      return;
    default:
      return;
  }
}

}  // namespace brindlet
