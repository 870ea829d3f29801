#include "SystemSelectionSources.h"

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
  primary_.requestText(std::move(done));
}

}  // namespace brindlet
