#include "SystemSelectionSources.h"

#include "MainQueue.h"
#include "ModifierKeys.h"

namespace brindlet {

std::optional<int> SystemSelectionSources::frontmostProcessId() {
  return frontmost_.processId();
}

bool SystemSelectionSources::accessibilityTrusted(bool prompt) {
  return accessibility_.isTrusted(prompt);
}

FocusedSelection SystemSelectionSources::focusedSelection(int processId) {
  return accessibility_.focusedSelection(processId);
}

bool SystemSelectionSources::commandModifiersDown() {
  return brindlet::commandModifiersDown();
}

void SystemSelectionSources::requestSelectedText(TextHandler done) {
  // A selection another application holds may be minutes old: not what the user means now.
  if (!frontmost_.ownsPrimarySelection()) {
    refusal_ = MainQueue::async([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  primary_.requestText(std::move(done));
}

}  // namespace brindlet
