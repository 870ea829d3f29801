#pragma once

#include "MessageHandler.h"

namespace brindlet {

class FanControl;
class PagePush;

// Opening, closing and pinning the fan, the composer, and the end of the preview.
class FanMessages : public MessageHandler {
 public:
  FanMessages(FanControl& fan, PagePush& statePush) : fan_(fan), statePush_(statePush) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  FanControl& fan_;
  PagePush& statePush_;
};

}  // namespace brindlet
