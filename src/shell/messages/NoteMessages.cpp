/*
 * Turns each note message into a change of the store plus the follow-up calls on the fan, the
 * floats, the previews and the pages. An update, a clear and a removal push the state last, after
 * the store has changed; a creation ends with the arrival instead.
 */
#include "NoteMessages.h"

#include "Arrival.h"
#include "Bridge.h"
#include "FanControl.h"
#include "Floats.h"
#include "PagePush.h"
#include "PreviewCache.h"
#include "SessionStore.h"
#include "Version.h"

namespace brindlet {

void NoteMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  using T = MessageType;
  SessionStore& store = notes_;
  switch (message.type) {
    case T::createText:
      fan_.endComposing();
      // The screen is settled before activeScreen() is read for the new note.
      fan_.chooseScreenIfHidden();
      store.addText(message.text, displayID(fan_.activeScreen()));
      arrival_.arrived();
      return;
    case T::updateText:
      store.updateText(message.id, message.text);
      bridge_.forgetSentItem(message.id);
      statePush_.state(false);
      return;
    case T::clearNotes:
      // The floats close first: their holds on the files go with them.
      floats_.closeAllFloats();
      store.discardAll();
      previews_.clear();
      statePush_.state(false);
      return;
    case T::remove: {
      // A copy, so its id and fileURL can still be used after the discard.
      const auto item = store.item(message.id);
      fan_.endPreview();
      fan_.sizePanel();
      floats_.closeFloat(item.id);
      store.discard(item.id);
      previews_.forget(item.fileURL);
      statePush_.state(false);
      return;
    }
    default:
      return;
  }
}

}  // namespace brindlet
