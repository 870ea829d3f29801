#pragma once

#include "MessageHandler.h"

namespace brindlet {

class PagePush;
class Presentation;
class SettingsWindow;
class Tray;

// The interface's appearance and locale, kept as user defaults when `keepsChoices`; the status
// item's menus are set up again in a new locale when `menusFollowChanges`.
class InterfaceMessages : public MessageHandler {
 public:
  InterfaceMessages(Presentation& presentation, PagePush& statePush, Tray& tray,
                    SettingsWindow& settings, bool keepsChoices, bool menusFollowChanges)
      : presentation_(presentation),
        statePush_(statePush),
        tray_(tray),
        settings_(settings),
        keepsChoices_(keepsChoices),
        menusFollowChanges_(menusFollowChanges) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Presentation& presentation_;
  PagePush& statePush_;
  Tray& tray_;
  SettingsWindow& settings_;
  const bool keepsChoices_;
  const bool menusFollowChanges_;
};

}  // namespace brindlet
