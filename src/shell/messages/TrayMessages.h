#pragma once

#include "MessageHandler.h"

namespace brindlet {

class ApplicationSteps;
class Tray;

// The status popup's own requests: closing it, and quitting.
class TrayMessages : public MessageHandler {
 public:
  TrayMessages(Tray& tray, ApplicationSteps& steps) : tray_(tray), steps_(steps) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Tray& tray_;
  ApplicationSteps& steps_;
};

}  // namespace brindlet
