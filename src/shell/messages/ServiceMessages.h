/*
 * Declares the handler that looks up notes for recognition and forwards the other requests to the
 * services or the text collection. Its collaborators are held by reference and must outlive it.
 */
#pragma once

#include "MessageHandler.h"

namespace brindlet {

class ServiceRequests;
class FanControl;
class TextCollection;
class SessionStore;

// Recognition, the update check, outside links and collected selections.
class ServiceMessages : public MessageHandler {
 public:
  ServiceMessages(SessionStore& notes, FanControl& fan, ServiceRequests& services,
                  TextCollection& texts)
      : notes_(notes), fan_(fan), services_(services), texts_(texts) {}
  void perform(const AcceptedMessage& message, WebView& sender, SenderRole role) override;

 private:
  SessionStore& notes_;
  FanControl& fan_;
  ServiceRequests& services_;
  TextCollection& texts_;
};

}  // namespace brindlet
