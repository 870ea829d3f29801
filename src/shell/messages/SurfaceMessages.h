#pragma once

#include "MessageHandler.h"

namespace brindlet {

class CardSurfaces;

// The page's report of where its cards are.
class SurfaceMessages : public MessageHandler {
 public:
  explicit SurfaceMessages(CardSurfaces& surfaces) : surfaces_(surfaces) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  CardSurfaces& surfaces_;
};

}  // namespace brindlet
