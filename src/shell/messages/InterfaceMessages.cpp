/*
 * Applies a new appearance or locale to the presentation first, and only then calls on the
 * settings window, the tray and the page push, so that they run with the new value already set.
 */
#include "InterfaceMessages.h"

#include "PagePush.h"
#include "Presentation.h"
#include "SettingsWindow.h"
#include "Tray.h"
#include "UserDefaults.h"

namespace brindlet {

void InterfaceMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::setAppearance:
      presentation_.setAppearance(message.value);
      // Without this flag the choice still takes effect but is not written to the user defaults.
      if (keepsChoices_) {
        UserDefaults().set("websiteAppearance", message.value);
      }
      settings_.presentationChanged();
      statePush_.state(false);
      return;
    case T::setLocale:
      presentation_.setLocale(message.value);
      if (keepsChoices_) {
        UserDefaults().set("locale", message.value);
      }
      if (menusFollowChanges_) {
        tray_.setupMenu();
      }
      settings_.presentationChanged();
      statePush_.state(false);
      return;
    default:
      return;
  }
}

}  // namespace brindlet
