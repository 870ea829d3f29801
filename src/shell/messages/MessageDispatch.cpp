#include "MessageDispatch.h"

#include "Bridge.h"
#include "Presentation.h"

namespace brindlet {

MessageDispatch::MessageDispatch(Bridge& bridge, const Presentation& presentation,
                                 std::function<bool()> recordingShortcut)
    : bridge_(bridge),
      presentation_(presentation),
      recordingShortcut_(std::move(recordingShortcut)) {}

void MessageDispatch::route(MessageConcern concern, MessageHandler& handler) {
  handlers_[static_cast<int>(concern)] = &handler;
}

void MessageDispatch::receive(WebView& sender, SenderRole role, const nlohmann::json& body) {
  const AcceptContext context{recordingShortcut_(), presentation_.locales()};
  const auto message = acceptMessage(body, role, context);
  if (!message) {
    return;
  }
  MessageHandler* handler = handlers_[static_cast<int>(concernOf(message->type, role))];
  if (handler == nullptr) {
    return;
  }
  try {
    handler->perform(*message, sender, role);
  } catch (const std::exception& thrown) {
    bridge_.error(thrown);
  }
}

}  // namespace brindlet
