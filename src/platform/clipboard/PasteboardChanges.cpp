#include "PasteboardChanges.h"

namespace brindlet {

PasteboardObservation PasteboardChanges::add(std::function<void()> changed) {
  auto observer = std::make_shared<std::function<void()>>(std::move(changed));
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  observers_.push_back(observer);
  return PasteboardObservation(std::move(observer));
}

void PasteboardChanges::changed() {
  if (!pending_.isPending()) {
    pending_ = MainQueue::async([this] { tell(); });
  }
}

void PasteboardChanges::tell() {
  // An observer may add or drop observations, its own included, while it runs: each is held
  // only for its own call.
  const auto observers = observers_;
  for (const auto& weak : observers) {
    if (auto observer = weak.lock()) {
      (*observer)();
    }
  }
}

}  // namespace brindlet
