#pragma once

// The one receiver of page messages: whether a message is accepted, and which concern's
// handler performs it.

#include <nlohmann/json.hpp>

#include "MessageHandlers.h"

namespace brindlet {

class Bridge;
class Presentation;
class ShellState;

class MessageDispatch {
 public:
  MessageDispatch(Bridge& bridge, const Presentation& presentation, const ShellState& state,
                  MessageHandlers handlers);

  // Anything not accepted is dropped without a reply. An operation that throws ends its
  // message's action where it stands and is reported once.
  void receive(WebView& sender, SenderRole role, const nlohmann::json& body);

 private:
  Bridge& bridge_;
  const Presentation& presentation_;
  const ShellState& state_;
  const MessageHandlers handlers_;
};

}  // namespace brindlet
