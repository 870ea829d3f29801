#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Bridge;
class Fan;
class NoteTransfer;
class ShellState;
class SessionStore;

// The full preview, copying and dragging notes out.
class TransferMessages : public MessageHandler {
 public:
  TransferMessages(SessionStore& notes, Fan& fan, ShellState& state, NoteTransfer& transfer,
                   Bridge& bridge)
      : notes_(notes), fan_(fan), state_(state), transfer_(transfer), bridge_(bridge) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  SessionStore& notes_;
  Fan& fan_;
  ShellState& state_;
  NoteTransfer& transfer_;
  Bridge& bridge_;
};

}  // namespace brindlet
