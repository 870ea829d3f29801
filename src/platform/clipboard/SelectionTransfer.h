#pragma once

// Platform-internal: one target of an X selection read on an X connection of its own, for a
// worker thread. Large contents come in pieces (the INCR protocol); each piece is appended as
// it arrives, so no thread ever copies the whole transfer in one go. The connection is XCB,
// which keeps no process-wide error handler: nothing here touches GDK's Xlib state.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brindlet {

struct SelectionRequest {
  std::string displayName;  // as GDK's display names it
  std::string selection;    // "CLIPBOARD", "XdndSelection"
  std::string target;       // "image/png", ...
  // Contents longer than this are abandoned as soon as the transfer passes it, or, with
  // keepPrefix, cut there (the rest is never fetched).
  std::size_t maxBytes = 0;
  // The owner may stay silent this long between two pieces before the read gives up.
  double idleSeconds = 10;
  // The whole transfer ends by then with nothing, however steadily the owner sends: one that
  // trickles forever would hold every read queued behind it.
  double wholeSeconds = 30;
  // Asked before the read starts and between waits; true ends the read early with nothing.
  std::function<bool()> cancelled;
  // The time of the event that asked for the data (a drop's); 0 is "now" (CurrentTime).
  std::uint32_t time = 0;
  bool keepPrefix = false;
};

struct SelectionContents {
  std::vector<std::uint8_t> bytes;
  bool cut = false;  // keepPrefix: the owner had more than maxBytes
};

// Blocks until the owner has sent everything. Nothing when there is no owner, it refuses the
// target, goes silent, takes longer than wholeSeconds, or sends more than maxBytes (without
// keepPrefix).
std::optional<SelectionContents> readSelection(const SelectionRequest& request);

}  // namespace brindlet
