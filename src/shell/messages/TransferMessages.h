#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Bridge;
class ClipboardControl;
class Fan;
class NoteTransfer;
class ShellState;
class Stores;

// The full preview, copying and dragging notes out.
class TransferMessages : public MessageHandler {
 public:
  TransferMessages(Stores& stores, Fan& fan, ShellState& state, NoteTransfer& transfer,
                   ClipboardControl& clipboard, Bridge& bridge)
      : stores_(stores),
        fan_(fan),
        state_(state),
        transfer_(transfer),
        clipboard_(clipboard),
        bridge_(bridge) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Stores& stores_;
  Fan& fan_;
  ShellState& state_;
  NoteTransfer& transfer_;
  ClipboardControl& clipboard_;
  Bridge& bridge_;
};

}  // namespace brindlet
