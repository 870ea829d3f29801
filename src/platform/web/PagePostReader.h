#pragma once

// A page's posts, parsed and handed on in the order the page made them. A body near the size
// bound takes tens of milliseconds to parse: such bodies are parsed on a worker so the main
// loop keeps answering, and whatever follows one waits for it, small posts included.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "BridgeScripts.h"
#include "SerialQueue.h"

namespace brindlet {

class PagePostReader {
 public:
  // Gets each post that parsed, on the main thread; may destroy the reader.
  using Deliver = std::function<void(BridgePost post)>;

  // Bodies up to this many bytes parse in well under a millisecond: on the spot when nothing
  // is waiting.
  static constexpr std::size_t kLargestInlineBody = 64 * 1024;

  explicit PagePostReader(Deliver deliver, std::size_t largestInlineBody = kLargestInlineBody);
  PagePostReader(const PagePostReader&) = delete;
  PagePostReader& operator=(const PagePostReader&) = delete;
  // Posts not yet handed on are dropped; a parse under way is waited for.
  ~PagePostReader();

  // The body's text, read where it is parsed: on the worker for a large body, so that turning
  // the page's string into UTF-8 does not hold up the main loop either.
  using BodyText = std::function<std::string()>;

  // On the main thread: one forwarded body, JSON text. One that is not JSON or over the bounds
  // (bridgePostFromText) is dropped in its turn.
  void read(bool mainFrame, std::string body);
  // Kept until its post has been handed on or dropped, and let go on the main thread then
  // (or when the reader is gone): the page waits for that before it sends the next large body.
  using Receipt = std::shared_ptr<const void>;

  // The same, with the text read later; `length` (in the page's units: never fewer than the
  // text's bytes over three) only chooses where it is read.
  void read(bool mainFrame, std::size_t length, BodyText text, Receipt receipt = nullptr);
  // Drops the posts not yet handed on.
  void discardWaiting();
  // Posts read but not yet handed on.
  std::size_t waiting() const { return waiting_.size(); }

 private:
  struct Slot {
    bool parsed = false;
    std::optional<BridgePost> post;
    Receipt receipt;
  };

  void deliverParsed();

  Deliver deliver_;
  const std::size_t largestInlineBody_;
  std::deque<std::shared_ptr<Slot>> waiting_;
  // False once the reader is gone: a delivery that destroyed it stops the loop handing on.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last, so it goes first: no parse result comes back to a reader being destroyed.
  SerialQueue parser_{"app.brindlet.page-posts"};
};

}  // namespace brindlet
