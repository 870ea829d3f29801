#pragma once

#include "MessageHandler.h"

namespace brindlet {

class FanControl;
class Floats;
class PagePush;

// Tearing notes off into floating windows, and those windows' own requests.
class FloatMessages : public MessageHandler {
 public:
  FloatMessages(FanControl& fan, Floats& floats, PagePush& statePush)
      : fan_(fan), floats_(floats), statePush_(statePush) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  FanControl& fan_;
  Floats& floats_;
  PagePush& statePush_;
};

}  // namespace brindlet
