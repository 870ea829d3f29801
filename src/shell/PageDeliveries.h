#pragma once

// Messages on their way to the pages. WebKit takes a call's argument in on the main loop, about
// ten milliseconds a megabyte, so a long message (a push with a new thumbnail) goes in parts of
// kPartBytes, one part a turn, and the loop answers in between. Whatever is sent to a view
// meanwhile waits behind the parts: each view gets its messages whole and in the order sent.

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "MainQueue.h"
#include "WebView.h"

namespace brindlet {

class PageDeliveries {
 public:
  static constexpr std::size_t kPartBytes = 256 * 1024;

  // The first call goes now; the rest follow in later turns. The view must stay until it is
  // forgotten.
  void send(WebView& view, std::string message);
  // Drops what has not gone yet to a view that goes away or whose page is gone.
  void forget(const WebView& view);
  // Calls still waiting for the view.
  std::size_t waiting(const WebView& view) const;

 private:
  struct Call {
    std::string text;
    enum class Kind { whole, part, lastPart } kind;
  };
  struct Queue {
    WebView* view;
    std::deque<Call> calls;
  };

  static void deliver(WebView& view, Call call);
  void sendNextParts();

  std::map<WebView::Identity, Queue> queues_;
  ScheduledWork next_;
};

}  // namespace brindlet
