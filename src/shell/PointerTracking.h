#pragma once

// Pointer tracking: both event monitors, edge hover with its timer, drop arming from the drag
// pasteboard's count, the fan's click-through over its cards and the "pointer" messages to
// the fan's page.

#include <functional>
#include <memory>
#include <optional>

#include "Desktop.h"
#include "EventMonitor.h"
#include "MainQueue.h"
#include "PointerControl.h"
#include "PointerDecisions.h"
#include "PointerThrottle.h"
#include "ShellState.h"

namespace brindlet {

class Bridge;
class DragPasteboard;
class DropTargetControl;
class FanArming;
class FanControl;
class FanViews;
class PagePush;
class PrivateXConnection;
class TrayControl;
class WindowEvents;

class PointerTracking : public PointerControl {
 public:
  // `page`, `tray`, `drops` and `windowEvents` hear what pointer tracking saw; only stored here.
  PointerTracking(Desktop& desktop, ShellState::ArmingWriter state, FanControl& fan,
                  FanArming& fanArming, const FanViews& fanViews, Bridge& bridge, PagePush& page,
                  TrayControl& tray, DropTargetControl& drops, WindowEvents& windowEvents);
  PointerTracking(const PointerTracking&) = delete;
  PointerTracking& operator=(const PointerTracking&) = delete;
  ~PointerTracking() override;

  // Our X connection, for raw pointer events and the drag pasteboard (none without X).
  void openPointerSources(std::shared_ptr<PrivateXConnection> connection);
  const std::shared_ptr<PrivateXConnection>& connection() const { return connection_; }

  // Installs the global monitor (the whole screen) and starts the local one; start-up calls it
  // only when the run watches the desktop.
  void startPointerObservation();
  void startLocalObservation() override;
  void removeEventMonitors();
  bool hasGlobalMonitor() const { return globalMonitor_ != nullptr; }
  // False while motion that can change nothing is left unheard: the fan closed and the pointer
  // far from every top edge with nothing held, or a drag with nothing new to drop.
  bool followsAllMotion() const;
  // The edge hover's timer, or the settling of what watches the pointer once the fan has opened
  // or closed, is still to come.
  bool workPending() const { return hover_.isPending() || settle_.isPending(); }

  // `buttons` as the global monitor followed them.
  void handleGlobalEvent(EventKind kind, unsigned buttons);
  bool handleLocalEvent(const LocalEvent& event);  // true: swallowed
  void pointerMoved(const LocalEvent& event, unsigned buttons);

  bool atEdge() const { return edgeHover_.atEdge(); }
  // The fan opened or closed: edge hover has nothing left to do.
  void stopArming() override;
  void cancelArming() override;
  // A pending edge hover reveals nothing (the settings window opens over the fan); arming
  // itself ends with the next motion away from the edge.
  void cancelHoverTimer() override { hover_.cancel(); }
  // The page hears that the pointer left, once.
  void pointerLeftFan() override;
  void updatePointerHitTest(Point point) override;
  void cardAreasChanged() override;
  void updatePointerFeedback(Point point) override;
  // The last mouse event either monitor saw (window drags need its button, place and time).
  const std::optional<LocalEvent>& lastMouse() const override { return lastMouse_; }
  bool leftButtonHeld() const override { return (desktop_.pressedMouseButtons() & 1) != 0; }

 private:
  void trackPointer(unsigned buttons);
  void followMotionAsNeeded(unsigned buttons);
  void followWarpsWhileOpen();
  void checkForWarp();
  // true: armed, nothing more to do
  bool trackDropArming(const std::function<Point()>& location);
  void dragEnded();
  void trackEdgeHover(Point location);
  void startArming(const Screen& screen);
  void hoverTimerFired(const Screen& screen);
  bool pointerOnCard(Point global) const;

  Desktop& desktop_;
  const ShellState& state_;
  ShellState::ArmingWriter write_;
  FanControl& fan_;
  FanArming& fanArming_;
  const FanViews& fanViews_;
  Bridge& bridge_;
  PagePush& page_;
  TrayControl& tray_;
  DropTargetControl& drops_;
  WindowEvents& windowEvents_;
  std::shared_ptr<PrivateXConnection> connection_;
  std::unique_ptr<DragPasteboard> dragPasteboard_;
  long lastDragCount_ = 0;
  fan::EdgeHover edgeHover_;
  fan::PointerThrottle feedback_;
  std::unique_ptr<GlobalEventMonitor> globalMonitor_;
  std::unique_ptr<LocalEventMonitor> localMonitor_;
  ScheduledWork hover_;
  // The decision of what watches the pointer, once the fan has opened or closed.
  ScheduledWork settle_;
  // A warp makes no raw motion: while the fan is open, and only then, the pointer's place is
  // looked at now and then, and a move nothing told us of counts as motion.
  ScheduledWork warpWatch_;
  std::optional<Point> lastLocation_;
  std::optional<LocalEvent> lastMouse_;
};

}  // namespace brindlet
