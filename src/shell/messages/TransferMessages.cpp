/*
 * Moves notes and text out of the app: through the clipboard, a drag or the full preview. Messages
 * that name a note look it up in the store first, while the text ones carry their content
 * themselves.
 */
#include "TransferMessages.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "ClipboardControl.h"
#include "FanControl.h"
#include "FanViews.h"
#include "NoteTransfer.h"
#include "SessionStore.h"

namespace brindlet {

void TransferMessages::perform(const AcceptedMessage& message, WebView& sender, SenderRole) {
  using T = MessageType;
  SessionStore& store = notes_;
  switch (message.type) {
    case T::copyText:
      clipboard_.writeText(message.text);
      return;
    case T::dragText:
      transfer_.beginTextDrag(message.text);
      return;
    case T::preview: {
      const auto item = store.item(message.id);
      // The preview is started and the fan revealed before the content is loaded into the fan's
      // view.
      fan_.startPreview();
      fan_.reveal(true, false);
      transfer_.loadFullPreview(item, fanViews_.view());
      return;
    }
    case T::copy: {
      const auto item = store.item(message.id);
      transfer_.copy(item);
      bridge_.send(copiedMessage(item.id), &sender);
      return;
    }
    case T::drag: {
      const auto item = store.item(message.id);
      transfer_.beginDrag(item, store.hold(item));
      return;
    }
    default:
      return;
  }
}

}  // namespace brindlet
