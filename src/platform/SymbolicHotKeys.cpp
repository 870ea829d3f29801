/*
 * Reports a present but empty hot key list and mode 0.
 */
#include "SymbolicHotKeys.h"

namespace brindlet {

std::optional<std::vector<SymbolicHotKey>> copySymbolicHotKeys() {
  return std::vector<SymbolicHotKey>{};
}

int symbolicHotKeyMode() {
  return 0;
}

}  // namespace brindlet
