#pragma once

// The display-free decisions of the fan and pointer tracking, read through the desktop seam:
// which screen is meant, whether the fan may open, edge hover and drop arming.

#include <optional>
#include <span>

#include "CardGeometry.h"
#include "Desktop.h"

namespace brindlet::fan {

// The first screen holding the point (a shared vertical edge belongs to the right-hand one).
std::optional<Screen> screenHolding(Desktop& desktop, Point global);
// The fan's screen if it has one, else the main screen, else the first.
std::optional<Screen> activeScreen(Desktop& desktop, const std::optional<Screen>& current);
// The screen the open shortcut means: under the pointer, else main, else the current, else
// the first.
std::optional<Screen> shortcutScreen(Desktop& desktop, const std::optional<Screen>& current);

// Never while a button is held or a note is dragged out, never over another application's
// full-screen window.
bool canReveal(Desktop& desktop, const Screen& screen, bool dragging);

// Edge hover: only a fresh entry into the top band starts arming; staying there changes
// nothing, leaving it cancels.
class EdgeHover {
 public:
  enum class Step { none, startArming, cancelArming };
  struct Decision {
    Step step = Step::none;
    std::optional<Screen> screen;  // with startArming
  };
  // The pointer moved with no button held while the fan is closed.
  Decision move(Desktop& desktop, Point location, bool dragging);
  // The pointer is somewhere it cannot arm from (the fan open, or the hover timer judging):
  // only whether it is in the band counts, so that the next arrival there after the fan closed
  // is known as fresh however far the pointer jumps.
  void pointerAt(Desktop& desktop, Point location);
  // A button went down while the fan is closed.
  void reset() { previousEdge_ = false; }
  bool atEdge() const { return previousEdge_; }

 private:
  bool previousEdge_ = false;
};

// While the left button is held: what the drop target should do.
enum class DropStep { none, arm, disarm };
struct DropDecision {
  DropStep step = DropStep::none;
  std::optional<Screen> screen;  // with arm
  bool handled = false;          // true: pointer tracking has nothing more to do
  bool countSeen = false;        // the drag pasteboard's new content armed the target
};
// dragCountChanged: the drag pasteboard has content that no arming and no finished drag has used
// yet. It stays new while the drag goes on, so a drag that starts anywhere arms once it reaches
// the top edge.
DropDecision trackDropArming(Desktop& desktop, Point location, bool dragCountChanged, bool armed,
                             bool hovering);

}  // namespace brindlet::fan
