#pragma once

#include "MessageHandler.h"

namespace brindlet {

class SettingsWindow;
class Tray;

// Opening, moving, sizing, minimising and closing the settings window.
class SettingsMessages : public MessageHandler {
 public:
  SettingsMessages(SettingsWindow& settings, Tray& tray) : settings_(settings), tray_(tray) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  SettingsWindow& settings_;
  Tray& tray_;
};

}  // namespace brindlet
