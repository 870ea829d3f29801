#pragma once

// The one receiver of page messages: whether a message is accepted, and which concern's
// handler performs it.

#include <array>
#include <functional>
#include <nlohmann/json.hpp>

#include "MessageHandler.h"
#include "MessageRoutes.h"

namespace brindlet {

class Bridge;
class Presentation;

class MessageDispatch {
 public:
  MessageDispatch(Bridge& bridge, const Presentation& presentation,
                  std::function<bool()> recordingShortcut);

  void route(MessageConcern concern, MessageHandler& handler);
  // Anything not accepted is dropped without a reply. An operation that throws ends its
  // message's action where it stands and is reported once.
  void receive(WebView& sender, SenderRole role, const nlohmann::json& body);

 private:
  Bridge& bridge_;
  const Presentation& presentation_;
  std::function<bool()> recordingShortcut_;
  std::array<MessageHandler*, kMessageConcernCount> handlers_{};
};

}  // namespace brindlet
