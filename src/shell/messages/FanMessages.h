#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Fan;
class StatePush;

// Opening, closing and pinning the fan, the composer, and the end of the preview.
class FanMessages : public MessageHandler {
 public:
  FanMessages(Fan& fan, StatePush& statePush) : fan_(fan), statePush_(statePush) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Fan& fan_;
  StatePush& statePush_;
};

}  // namespace brindlet
