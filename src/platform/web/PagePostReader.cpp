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

void PagePostReader::read(bool mainFrame, std::size_t length, BodyText text) {
  if (length <= largestInlineBody_) {
    auto post = bridgePostFromText(mainFrame, text());
    if (waiting_.empty()) {
      if (post) {
        const auto deliver = deliver_;  // the delivery may destroy this reader
        deliver(std::move(*post));
      }
      return;
    }
    waiting_.push_back(std::make_shared<Slot>(Slot{true, std::move(post)}));
    return;
  }
  auto slot = std::make_shared<Slot>();
  waiting_.push_back(slot);
  parser_.async<std::optional<BridgePost>>(
      [mainFrame, text = std::move(text)] { return bridgePostFromText(mainFrame, text()); },
      [this, slot](std::optional<BridgePost> post) {
        slot->parsed = true;
        slot->post = std::move(post);
        deliverParsed();
      });
}

void PagePostReader::discardWaiting() {
  waiting_.clear();
}

void PagePostReader::deliverParsed() {
  const auto alive = alive_;
  while (*alive && !waiting_.empty() && waiting_.front()->parsed) {
    const auto slot = std::move(waiting_.front());
    waiting_.pop_front();
    if (slot->post) {
      const auto deliver = deliver_;
      deliver(std::move(*slot->post));
    }
  }
}

}  // namespace brindlet
