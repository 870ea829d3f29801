#pragma once

// The page side of our bridge. WebKitGTK does not say which frame posted a script message,
// so the handler lives in an isolated script world that the page cannot reach; a script in
// that world records whether its frame is the top frame and forwards the page's posts, which
// arrive through a small shim in the page world that keeps the usual
// window.webkit.messageHandlers.brindlet.postMessage(body) interface.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoundedJson.h"

namespace brindlet {

inline constexpr const char* kBridgeHandlerName = "brindlet";
inline constexpr const char* kBridgeWorldName = "brindlet-bridge";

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

// Every message a page needs is far within these (the longest, a text of 64 KiB, escaped):
// parsing, copying and dumping JSON recurse per level, and megabytes of text would hold up
// the main loop before anything could refuse them.
inline constexpr JsonLimits kPageMessageLimits{1024 * 1024, 32};

// Bodies longer than this (in the page's UTF-16 units) leave the page one at a time: the next
// is sent once our side has answered the last one's post (the reply to its script message).
inline constexpr std::size_t kLargestPacedBody = 64 * 1024;

// Posts a page may have sent and not yet had answered: what WebKit can hand our main loop in one
// turn, however many the page sends at once.
inline constexpr std::size_t kMostPostsUnanswered = 16;

// What the isolated world forwards: whether the post came from the top frame, and the body as
// JSON text. A body that is not JSON, or is over kPageMessageLimits, is refused unparsed.
std::optional<BridgePost> bridgePostFromText(bool mainFrame, std::string_view body);

}  // namespace brindlet
