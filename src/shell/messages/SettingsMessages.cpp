/*
 * Applies window requests from pages to the settings window, closing the tray before the settings
 * open.
 */
#include "SettingsMessages.h"

#include "SettingsWindow.h"
#include "Tray.h"

namespace brindlet {

void SettingsMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::openPreferences:
      tray_.closeTray();
      settings_.openSettings("preferences");
      return;
    case T::moveWindow:
      settings_.moveSettingsWindow();
      return;
    case T::minimizePreferences:
      settings_.minimizePreferences();
      return;
    case T::resizePreferences:
      settings_.resizeSettings(message.height);
      return;
    // TrayMessages answers this same type by closing the tray, so the chosen handler decides what
    // closes.
    case T::close:
      settings_.closeSettings();
      return;
    default:
      return;
  }
}

}  // namespace brindlet
