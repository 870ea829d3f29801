#include "PagePostReader.h"

#include <utility>

namespace brindlet {

PagePostReader::PagePostReader(Deliver deliver, std::size_t largestInlineBody)
    : deliver_(std::move(deliver)), largestInlineBody_(largestInlineBody) {}

PagePostReader::~PagePostReader() {
  *alive_ = false;
}

void PagePostReader::read(bool mainFrame, std::string body) {
  const std::size_t length = body.size();
  read(mainFrame, length, [body = std::move(body)]() mutable { return std::move(body); });
}

void PagePostReader::read(bool mainFrame, std::size_t length, BodyText text, Receipt receipt) {
  if (length <= largestInlineBody_) {
    auto post = bridgePostFromText(mainFrame, text());
    if (waiting_.empty()) {
      if (post) {
        const auto deliver = deliver_;  // the delivery may destroy this reader
        deliver(std::move(*post));
      }
      return;
    }
    waiting_.push_back(std::make_shared<Slot>(Slot{true, std::move(post), std::move(receipt)}));
    return;
  }
  auto slot = std::make_shared<Slot>(Slot{false, std::nullopt, std::move(receipt)});
  waiting_.push_back(slot);
  // The worker's side holds no receipt: only the line does, so it is let go on the main thread.
  parser_.async<std::optional<BridgePost>>(
      [mainFrame, text = std::move(text)] { return bridgePostFromText(mainFrame, text()); },
      [this, slot = std::weak_ptr<Slot>(slot)](std::optional<BridgePost> post) {
        {
          const auto waiting = slot.lock();
          if (!waiting) {
            return;  // discarded
          }
          waiting->parsed = true;
          waiting->post = std::move(post);
        }  // let go here: the line alone decides when its receipt goes
        deliverParsed();
      });
}

void PagePostReader::discardWaiting() {
  waiting_.clear();
}

void PagePostReader::deliverParsed() {
  const auto alive = alive_;
  while (*alive && !waiting_.empty() && waiting_.front()->parsed) {
    // Held until after the delivery: the receipt goes once the post has been handed on.
    const auto slot = std::move(waiting_.front());
    waiting_.pop_front();
    if (slot->post) {
      const auto deliver = deliver_;
      deliver(std::move(*slot->post));
    }
  }
}

}  // namespace brindlet
