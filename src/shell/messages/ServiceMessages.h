#pragma once

#include "MessageHandler.h"

namespace brindlet {

class Fan;
class ServiceRequests;
class TextCollection;
class Stores;

// Recognition, the update check, outside links and collected selections.
class ServiceMessages : public MessageHandler {
 public:
  ServiceMessages(Stores& stores, Fan& fan, ServiceRequests& services, TextCollection& texts)
      : stores_(stores), fan_(fan), services_(services), texts_(texts) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  Stores& stores_;
  Fan& fan_;
  ServiceRequests& services_;
  TextCollection& texts_;
};

}  // namespace brindlet
