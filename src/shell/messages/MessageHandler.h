#pragma once

#include "MessageAcceptance.h"

namespace brindlet {

class WebView;

// Performs the accepted messages of one concern (see MessageRoutes.h for which).
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  virtual void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) = 0;
};

}  // namespace brindlet
