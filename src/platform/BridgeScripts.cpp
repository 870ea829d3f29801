#include "BridgeScripts.h"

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

// Isolated world: the real handler, and whether this frame is the top one.
constexpr const char* kForwarder = R"JS((() => {
  const handler = window.webkit.messageHandlers.brindlet;
  const mainFrame = window.top === window;
  window.addEventListener("brindlet-bridge-post", (event) => {
    if (typeof event.detail === "string") {
      handler.postMessage({mainFrame, body: event.detail});
    }
  });
})();)JS";

}  // namespace

const std::vector<BridgeScript>& bridgeScripts() {
  static const std::vector<BridgeScript> scripts = {{kForwarder, kBridgeWorldName},
                                                    {kPageShim, nullptr}};
  return scripts;
}

std::optional<BridgePost> bridgePostFromJSON(const std::optional<nlohmann::json>& forwarded) {
  if (!forwarded || !forwarded->is_object()) {
    return std::nullopt;
  }
  auto mainFrame = forwarded->find("mainFrame");
  auto body = forwarded->find("body");
  if (mainFrame == forwarded->end() || !mainFrame->is_boolean() || body == forwarded->end() ||
      !body->is_string()) {
    return std::nullopt;
  }
  auto parsed = nlohmann::json::parse(body->get_ref<const std::string&>(), nullptr, false);
  if (parsed.is_discarded()) {
    return std::nullopt;
  }
  return BridgePost{std::move(parsed), mainFrame->get<bool>()};
}

}  // namespace brindlet
