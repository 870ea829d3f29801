#pragma once

#include "MessageHandler.h"

namespace brindlet {

class ServiceRequests;
class ShellState;
class TextCollection;
class Stores;

// Recognition, the update check, outside links and collected selections.
class ServiceMessages : public MessageHandler {
 public:
  ServiceMessages(Stores& stores, ShellState& state, ServiceRequests& services,
                  TextCollection& texts)
      : stores_(stores), state_(state), services_(services), texts_(texts) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Stores& stores_;
  ShellState& state_;
  ServiceRequests& services_;
  TextCollection& texts_;
};

}  // namespace brindlet
