/*
 * Routes service requests: recognition and the update check also get the sending page's view,
 * while links and collected text are passed on without it.
 */
#include "ServiceMessages.h"

#include "FanControl.h"
#include "ServiceRequests.h"
#include "SessionStore.h"
#include "TextCollection.h"

namespace brindlet {

void ServiceMessages::perform(const AcceptedMessage& message, WebView& sender, SenderRole) {
  using T = MessageType;
  switch (message.type) {
    case T::ocr: {
      const auto item = notes_.item(message.id);
      // A text note has nothing to read.
      if (item.kind() == "image") {
        services_.recognizeText(item, &sender);
      }
      return;
    }
    case T::checkUpdates:
      services_.checkUpdates(&sender);
      return;
    case T::openUrl:
      services_.openExternalURL(message.url);
      return;
    case T::collectText:
      // The preview is ended before the selected text is pinned.
      fan_.endPreview();
      texts_.pinSelection(message.text);
      return;
    default:
      return;
  }
}

}  // namespace brindlet
