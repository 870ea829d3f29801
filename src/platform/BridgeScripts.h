#pragma once

// The page side of our bridge. WebKitGTK does not say which frame posted a script message,
// so the handler lives in an isolated script world that the page cannot reach; a script in
// that world records whether its frame is the top frame and forwards the page's posts, which
// arrive through a small shim in the page world that keeps the usual
// window.webkit.messageHandlers.brindlet.postMessage(body) interface.

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace brindlet {

inline constexpr const char* kBridgeHandlerName = "brindlet";
inline constexpr const char* kBridgeWorldName = "brindlet-bridge";
inline constexpr const char* kReceiveFunctionBody = "window.brindletReceive(JSON.parse(message))";

struct BridgeScript {
  const char* source;
  const char* worldName;  // nullptr: the page world
};

// Both scripts, injected into every frame at document start.
const std::vector<BridgeScript>& bridgeScripts();

struct BridgePost {
  nlohmann::json body;
  bool mainFrame = false;
};

// What the isolated world forwards: {"mainFrame": bool, "body": "<JSON text>"}. Anything else
// (or a body that is not JSON) is refused.
std::optional<BridgePost> bridgePostFromJSON(const std::optional<nlohmann::json>& forwarded);

}  // namespace brindlet
