#include "BridgeScripts.h"

#include <string>

namespace brindlet {
namespace {

// Page world: the posting interface. The body travels as JSON text, a primitive that crosses
// script worlds unchanged. Built-ins are captured before any page script runs.
constexpr const char* kPageShim = R"JS((() => {
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const stringify = JSON.stringify;
  const target = window;
  const postMessage = (body) => {
    dispatch.call(target, new Custom("brindlet-bridge-post", {detail: stringify(body)}));
  };
  const brindlet = Object.freeze({postMessage});
  const webkit = Object.freeze({messageHandlers: Object.freeze({brindlet})});
  Object.defineProperty(window, "webkit", {value: webkit, enumerable: false,
                                           configurable: false, writable: false});
})();)JS";

// Isolated world: the real handler, whether this frame is the top one, and the body's length
// (which tells our side where to read it). A body longer than any message may be (MAX_LENGTH,
// in UTF-16 units, each at least one UTF-8 byte) is not sent over: receiving it alone would
// hold up our main loop.
constexpr std::string_view kForwarder = R"JS((() => {
  const handler = window.webkit.messageHandlers.brindlet;
  const mainFrame = window.top === window;
  window.addEventListener("brindlet-bridge-post", (event) => {
    const body = event.detail;
    if (typeof body === "string" && body.length <= MAX_LENGTH) {
      handler.postMessage({mainFrame, body, length: body.length});
    }
  });
})();)JS";

std::string forwarderSource() {
  std::string source(kForwarder);
  const std::string_view placeholder = "MAX_LENGTH";
  source.replace(source.find(placeholder), placeholder.size(),
                 std::to_string(kPageMessageLimits.maxBytes));
  return source;
}

}  // namespace

const std::vector<BridgeScript>& bridgeScripts() {
  static const std::string forwarder = forwarderSource();
  static const std::vector<BridgeScript> scripts = {{forwarder.c_str(), kBridgeWorldName},
                                                    {kPageShim, nullptr}};
  return scripts;
}

std::optional<BridgePost> bridgePostFromText(bool mainFrame, std::string_view body) {
  auto parsed = parseBoundedJson(body, kPageMessageLimits);
  if (!parsed) {
    return std::nullopt;
  }
  return BridgePost{std::move(*parsed), mainFrame};
}

}  // namespace brindlet
