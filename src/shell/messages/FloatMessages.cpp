/*
 * Carries out requests about floating windows. Tearing a note off also involves the fan and a
 * state push, while the other requests go straight to the float that the message's id names.
 */
#include "FloatMessages.h"

#include "FanControl.h"
#include "Floats.h"
#include "PagePush.h"

namespace brindlet {

void FloatMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::floatNote:
      fan_.endPreview();
      fan_.sizePanel();
      floats_.openFloat(message.id);
      // Pushed only once the preview has ended and the float has been opened.
      statePush_.state(false);
      fan_.scheduleDismiss();
      return;
    case T::closeFloat:
      floats_.closeFloat(message.id);
      return;
    case T::moveFloat:
      floats_.moveFloat(message.id);
      return;
    case T::resizeFloat:
      floats_.resizeFloat(message.id, message.delta);
      return;
    case T::setFloatOpacity:
      floats_.setFloatOpacity(message.id, message.opacity);
      return;
    default:
      return;
  }
}

}  // namespace brindlet
