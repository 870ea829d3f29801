/*
 * Turns the popup's two requests into calls on the tray and the application steps, ignoring other
 * types.
 */
#include "TrayMessages.h"

#include "ApplicationSteps.h"
#include "Tray.h"

namespace brindlet {

void TrayMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::close:
      tray_.closeTray();
      return;
    case T::quit:
      steps_.terminate();
      return;
    default:
      return;
  }
}

}  // namespace brindlet
