#pragma once

#include "MessageHandler.h"

namespace brindlet {

class PagePush;
class Presentation;
class SettingsWindow;
class Tray;

// The interface's appearance and locale, kept as user defaults outside testing mode.
class InterfaceMessages : public MessageHandler {
 public:
  InterfaceMessages(Presentation& presentation, PagePush& statePush, Tray& tray,
                    SettingsWindow& settings, bool testing)
      : presentation_(presentation),
        statePush_(statePush),
        tray_(tray),
        settings_(settings),
        testing_(testing) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Presentation& presentation_;
  PagePush& statePush_;
  Tray& tray_;
  SettingsWindow& settings_;
  const bool testing_;
};

}  // namespace brindlet
