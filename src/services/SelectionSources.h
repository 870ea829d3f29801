#pragma once

// What selected-text capture reads from the desktop. SystemSelectionSources is the real one;
// tests put in their own.

#include <functional>
#include <optional>
#include <string>

#include "Accessibility.h"

namespace brindlet {

class SelectionSources {
 public:
  using TextHandler = std::function<void(std::optional<std::string> text)>;

  virtual ~SelectionSources() = default;

  // The process of the frontmost application, if any.
  virtual std::optional<int> frontmostProcessId() = 0;
  // Whether we may read other applications' elements; `prompt` asks for it when we may not.
  virtual bool accessibilityTrusted(bool prompt) = 0;
  virtual FocusedSelection focusedSelection(int processId) = 0;
  // Shift, Control, Alt or Super held right now.
  virtual bool commandModifiersDown() = 0;
  // The text the user has selected in the frontmost application (nothing when the selection
  // belongs to another one), delivered later on the main loop; an answer that arrives after
  // this object is gone is dropped.
  virtual void requestSelectedText(TextHandler done) = 0;
};

}  // namespace brindlet
