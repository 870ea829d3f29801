/*
 * Declares the handler that sits between the note store, the transfer and clipboard objects and
 * the fan that shows previews. It owns none of them, so all must outlive it; the fan's views are
 * only read through a const reference.
 */
#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Bridge;
class ClipboardControl;
class FanControl;
class FanViews;
class NoteTransfer;
class SessionStore;

// The full preview, copying and dragging notes out.
class TransferMessages : public MessageHandler {
 public:
  TransferMessages(SessionStore& notes, FanControl& fan, const FanViews& fanViews,
                   NoteTransfer& transfer, ClipboardControl& clipboard, Bridge& bridge)
      : notes_(notes),
        fan_(fan),
        fanViews_(fanViews),
        transfer_(transfer),
        clipboard_(clipboard),
        bridge_(bridge) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  SessionStore& notes_;
  FanControl& fan_;
  const FanViews& fanViews_;
  NoteTransfer& transfer_;
  ClipboardControl& clipboard_;
  Bridge& bridge_;
};

}  // namespace brindlet
