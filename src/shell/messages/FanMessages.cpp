#include "FanMessages.h"

#include "Fan.h"
#include "ShellState.h"
#include "StatePush.h"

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
      state_.setPreviewing(false);
      fan_.sizePanel();
      statePush_.state(false);
      fan_.scheduleDismiss();
      return;
    case T::beginCompose:
      state_.setComposing(true);
      state_.setPreviewing(false);
      fan_.reveal(true, false);
      return;
    case T::endCompose:
      state_.setComposing(false);
      fan_.sizePanel();
      statePush_.state(false);
      fan_.scheduleDismiss();
      return;
    default:
      return;
  }
}

}  // namespace brindlet
