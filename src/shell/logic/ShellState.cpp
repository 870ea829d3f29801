#include "ShellState.h"

namespace brindlet {

void ShellState::FanWriter::collapse() {
  setExpanded(false);
  setPinned(false);
  setPreviewing(false);
  setComposing(false);
  setKeyboardAccess(false);
}

// Dragging a card out, a preview, composing, a hovering drop and the open popup all keep it.
bool ShellState::mayDismiss() const {
  return expanded_ && !pinned_ && !dragging_ && !previewing_ && !composing_ && !dropHovering_ &&
         !trayOpen_;
}

}  // namespace brindlet
