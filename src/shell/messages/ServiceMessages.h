#pragma once

#include "MessageHandler.h"

namespace brindlet {

class ServiceRequests;
class ShellState;
class TextCollection;
class SessionStore;

// Recognition, the update check, outside links and collected selections.
class ServiceMessages : public MessageHandler {
 public:
  ServiceMessages(SessionStore& notes, ShellState& state, ServiceRequests& services,
                  TextCollection& texts)
      : notes_(notes), state_(state), services_(services), texts_(texts) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  SessionStore& notes_;
  ShellState& state_;
  ServiceRequests& services_;
  TextCollection& texts_;
};

}  // namespace brindlet
