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
// WebKit builds each body on our main thread before our handler sees it, all that have come in
// one turn of our main loop, so a burst holds up the loop however we read it. Our side answers
// each post once it is handed on, and the page keeps at most IN_FLIGHT posts unanswered: a burst
// of small posts reaches us a window at a time. A body over LARGE goes alone, once every post
// before it is answered, and what comes after it waits until it is; the page's order is kept
// throughout. The line lives in the page's own process. Only the top frame's posts are acted
// upon: a sub-frame sends no large body at all, so that many frames cannot send one each at the
// same time.
constexpr std::string_view kForwarder = R"JS((() => {
  const handler = window.webkit.messageHandlers.brindlet;
  const mainFrame = window.top === window;
  const line = [];
  let unanswered = 0;
  let largeUnanswered = false;
  const send = () => {
    while (line.length > 0 && !largeUnanswered && unanswered < IN_FLIGHT) {
      const large = line[0].length > LARGE;
      if (large && unanswered > 0) {
        return;  // it goes alone, once the posts before it are answered
      }
      const body = line.shift();
      let answer;
      try {
        answer = handler.postMessage({mainFrame, body, length: body.length});
      } catch (error) {
        continue;  // no handler any more: the post goes nowhere, as it would unpaced
      }
      if (answer && typeof answer.then === "function") {
        unanswered++;
        largeUnanswered = large;
        const next = () => {
          unanswered--;
          largeUnanswered = false;
          send();
        };
        answer.then(next, next);
      }
    }
  };
  window.addEventListener("brindlet-bridge-post", (event) => {
    const body = event.detail;
    if (typeof body !== "string" || body.length > MAX_LENGTH ||
        (!mainFrame && body.length > LARGE)) {
      return;
    }
    line.push(body);
    send();
  });
})();)JS";

std::string forwarderSource() {
  std::string source(kForwarder);
  const auto fill = [&source](std::string_view placeholder, std::size_t value) {
    for (auto at = source.find(placeholder); at != std::string::npos;
         at = source.find(placeholder, at)) {
      source.replace(at, placeholder.size(), std::to_string(value));
    }
  };
  fill("MAX_LENGTH", kPageMessageLimits.maxBytes);
  fill("LARGE", kLargestPacedBody);
  fill("IN_FLIGHT", kMostPostsUnanswered);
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
