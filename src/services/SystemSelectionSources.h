#pragma once

// The real desktop behind selected-text capture: the window manager's active window, AT-SPI2,
// the live key map and the X PRIMARY selection (only when the frontmost application holds it).

#include "Accessibility.h"
#include "FrontmostApplication.h"
#include "MainQueue.h"
#include "PrimarySelection.h"
#include "SelectionSources.h"

namespace brindlet {

class SystemSelectionSources : public SelectionSources {
 public:
  std::optional<int> frontmostProcessId() override;
  bool accessibilityTrusted(bool prompt) override;
  FocusedSelection focusedSelection(int processId) override;
  bool commandModifiersDown() override;
  void requestSelectedText(TextHandler done) override;

 private:
  FrontmostApplication frontmost_;
  Accessibility accessibility_;
  PrimarySelection primary_;
  // The answer "nothing" to a request for a selection another application holds.
  ScheduledWork refusal_;
};

}  // namespace brindlet
