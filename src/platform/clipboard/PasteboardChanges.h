#pragma once

// Platform-internal: the change observers of one pasteboard, told on a later main-loop turn.

#include <functional>
#include <memory>
#include <vector>

#include "MainQueue.h"
#include "Pasteboard.h"

namespace brindlet {

class PasteboardChanges {
 public:
  PasteboardObservation add(std::function<void()> changed);
  // The count moved: every observer hears of it on a later turn, once for this turn's changes.
  void changed();

 private:
  void tell();

  std::vector<std::weak_ptr<std::function<void()>>> observers_;
  ScheduledWork pending_;
};

}  // namespace brindlet
