#include "TrayMessages.h"

#include "Tray.h"

namespace brindlet {

void TrayMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::close:
      tray_.closeTray();
      return;
    case T::quit:
      terminate_();
      return;
    default:
      return;
  }
}

}  // namespace brindlet
