#pragma once

#include <functional>

#include "MessageHandler.h"

namespace brindlet {

class Tray;

// The status popup's own requests: closing it, and quitting.
class TrayMessages : public MessageHandler {
 public:
  TrayMessages(Tray& tray, std::function<void()> terminate)
      : tray_(tray), terminate_(std::move(terminate)) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Tray& tray_;
  std::function<void()> terminate_;
};

}  // namespace brindlet
