/*
 * Feeds each view from its own queue, one call a turn. A short message to a view without a queue
 * goes straight through; otherwise send queues it, and sendNextParts drains the queues and
 * schedules itself again until none is left. An entry in the map means calls are still waiting,
 * which is what holds later messages back.
 */
#include "PageDeliveries.h"

#include <utility>

namespace brindlet {
namespace {

// Where a part that starts at `from` ends: at most kPartBytes on, never inside a UTF-8 sequence.
std::size_t partEnd(const std::string& text, std::size_t from) {
  std::size_t end = std::min(text.size(), from + PageDeliveries::kPartBytes);
  // Steps back over continuation bytes (10xxxxxx): a three-byte character starting at 262143 moves
  // the end from 262144 to 262143. Stopping at from + 1 keeps every part non-empty, so the loop in
  // send always advances.
  while (end < text.size() && end > from + 1 &&
         (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return end;
}

}  // namespace

void PageDeliveries::send(WebView& view, std::string message) {
  auto found = queues_.find(view.identity());
  if (found == queues_.end() && message.size() <= kPartBytes) {
    view.callReceiveText(std::move(message));
    return;
  }
  Queue& queue = found != queues_.end()
                     ? found->second
                     : queues_.emplace(view.identity(), Queue{&view, {}}).first->second;
  if (message.size() <= kPartBytes) {
    queue.calls.push_back({std::move(message), Call::Kind::whole});
  } else {
    // 600 KiB of ASCII gives parts of 256, 256 and 88 KiB.
    for (std::size_t from = 0; from < message.size();) {
      const std::size_t end = partEnd(message, from);
      queue.calls.push_back({message.substr(from, end - from),
                             end == message.size() ? Call::Kind::lastPart : Call::Kind::part});
      from = end;
    }
  }
  // Nothing was waiting: the first part goes at once.
  if (found == queues_.end()) {
    // `found` predates the insertion, so it still tells a new queue from an old one.
    deliver(view, std::move(queue.calls.front()));
    queue.calls.pop_front();
  }
  // One pending turn serves all the queues.
  if (!next_.isPending()) {
    next_ = MainQueue::async([this] { sendNextParts(); });
  }
}

void PageDeliveries::forget(const WebView& view) {
  queues_.erase(view.identity());
}

std::size_t PageDeliveries::waiting(const WebView& view) const {
  const auto found = queues_.find(view.identity());
  return found == queues_.end() ? 0 : found->second.calls.size();
}

void PageDeliveries::deliver(WebView& view, Call call) {
  if (call.kind == Call::Kind::whole) {
    view.callReceiveText(std::move(call.text));
  } else {
    view.callReceivePart(std::move(call.text), call.kind == Call::Kind::lastPart);
  }
}

// One call a view each turn.
void PageDeliveries::sendNextParts() {
  for (auto it = queues_.begin(); it != queues_.end();) {
    Queue& queue = it->second;
    if (!queue.calls.empty()) {
      deliver(*queue.view, std::move(queue.calls.front()));
      queue.calls.pop_front();
    }
    // Erased once empty, so the next short message goes directly again.
    it = queue.calls.empty() ? queues_.erase(it) : std::next(it);
  }
  if (!queues_.empty()) {
    next_ = MainQueue::async([this] { sendNextParts(); });
  }
}

}  // namespace brindlet
