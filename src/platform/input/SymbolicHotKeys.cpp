/*
 * Reports success with an empty list, so callers never see nullopt here.
 */
#include "SymbolicHotKeys.h"

namespace brindlet {

std::optional<std::vector<SymbolicHotKey>> copySymbolicHotKeys() {
  return std::vector<SymbolicHotKey>{};
}

}  // namespace brindlet
