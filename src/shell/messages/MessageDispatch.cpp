/*
 * Checks a page's message against the current state and locales, then passes it to the handler
 * chosen by its type and the sender's role. A refused message ends there, with nothing reported.
 */
#include "MessageDispatch.h"

#include "Bridge.h"
#include "Presentation.h"
#include "ShellState.h"

namespace brindlet {

MessageDispatch::MessageDispatch(Bridge& bridge, const Presentation& presentation,
                                 const ShellState& state, MessageHandlers handlers)
    : bridge_(bridge), presentation_(presentation), state_(state), handlers_(handlers) {}

void MessageDispatch::receive(WebView& sender, SenderRole role, const nlohmann::json& body) {
  const AcceptContext context{state_.recordingShortcut(), presentation_.locales()};
  const auto message = acceptMessage(body, role, context);
  if (!message) {
    return;
  }
  try {
    handlers_.of(concernOf(message->type, role)).perform(*message, sender, role);
  } catch (const std::exception& thrown) {
    // A handler's standard exception goes to the bridge instead of on to the caller of receive.
    bridge_.error(thrown);
  }
}

}  // namespace brindlet
