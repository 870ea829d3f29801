#pragma once

// The desktop's own keyboard shortcuts, as far as we can list them. X11 keeps no such list:
// the desktop's bindings are key grabs of its own, which show up as a refused grab instead.

#include <optional>
#include <vector>

#include "EventMonitor.h"

namespace brindlet {

struct SymbolicHotKey {
  bool enabled = false;
  unsigned keysym = 0;
  ModifierFlags modifiers;
};

// Nothing when the list cannot be read; always empty under X11.
std::optional<std::vector<SymbolicHotKey>> copySymbolicHotKeys();

}  // namespace brindlet
