#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Bridge;
class ClipboardControl;
class Fan;
class NoteTransfer;
class SessionStore;

// The full preview, copying and dragging notes out.
class TransferMessages : public MessageHandler {
 public:
  TransferMessages(SessionStore& notes, Fan& fan, NoteTransfer& transfer,
                   ClipboardControl& clipboard, Bridge& bridge)
      : notes_(notes), fan_(fan), transfer_(transfer), clipboard_(clipboard), bridge_(bridge) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  SessionStore& notes_;
  Fan& fan_;
  NoteTransfer& transfer_;
  ClipboardControl& clipboard_;
  Bridge& bridge_;
};

}  // namespace brindlet
