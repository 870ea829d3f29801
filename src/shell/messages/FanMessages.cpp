/*
 * Turns accepted messages into calls on the fan. Ending the preview or the composer also resizes
 * the panel, pushes the state and schedules the dismissal, in that order, so the push follows the
 * change.
 */
#include "FanMessages.h"

#include "FanControl.h"
#include "PagePush.h"

namespace brindlet {

void FanMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::collapse:
    case T::unpin:
      fan_.collapse();
      return;
    case T::pin:
      fan_.pinNotes();
      return;
    case T::closePreview:
      fan_.endPreview();
      fan_.sizePanel();
      statePush_.state(false);
      fan_.scheduleDismiss();
      return;
    case T::beginCompose:
      fan_.startComposing();
      fan_.reveal(true, false);
      return;
    case T::endCompose:
      fan_.endComposing();
      fan_.sizePanel();
      statePush_.state(false);
      fan_.scheduleDismiss();
      return;
    // A type without a case here is dropped with no error.
    default:
      return;
  }
}

}  // namespace brindlet
