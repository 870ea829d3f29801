#include "PointerTracking.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "DragPasteboard.h"
#include "DropTargetControl.h"
#include "EdgeWatch.h"
#include "FanArming.h"
#include "FanControl.h"
#include "FanConversions.h"
#include "FanGeometry.h"
#include "FanViews.h"
#include "NotePanel.h"
#include "PagePush.h"
#include "TrayControl.h"
#include "WindowEvents.h"

namespace brindlet {
namespace {

// Left mouse down, left mouse up, right mouse down, mouse moved, left and right dragged.
constexpr EventMask kGlobalMonitorMask = 0xEE;
// As the global mask without right mouse down, plus key down, key up and flags changed.
constexpr EventMask kLocalMonitorMask = 0x1CE6;
constexpr double kHoverDelay = 0.5;
// How often the open fan looks for a warped pointer: one round trip to the server each time.
constexpr double kWarpCheckInterval = 0.1;

}  // namespace

PointerTracking::PointerTracking(Desktop& desktop, ShellState::ArmingWriter state, FanControl& fan,
                                 FanArming& fanArming, const FanViews& fanViews, Bridge& bridge,
                                 PagePush& page, TrayControl& tray, DropTargetControl& drops,
                                 WindowEvents& windowEvents)
    : desktop_(desktop),
      state_(state.state()),
      write_(state),
      fan_(fan),
      fanArming_(fanArming),
      fanViews_(fanViews),
      bridge_(bridge),
      page_(page),
      tray_(tray),
      drops_(drops),
      windowEvents_(windowEvents) {}

PointerTracking::~PointerTracking() = default;

void PointerTracking::openPointerSources(std::shared_ptr<PrivateXConnection> connection) {
  connection_ = std::move(connection);
  if (connection_) {
    dragPasteboard_ = std::make_unique<DragPasteboard>(connection_);
    lastDragCount_ = dragPasteboard_->changeCount();
    // A drag just began: its motion decides about the drop target until it ends.
    dragPasteboard_->setOnChange([this] {
      if (globalMonitor_) {
        globalMonitor_->followAllMotion();
      }
    });
  }
}

// The monitors live here, so their handlers never outlive this object.
void PointerTracking::startPointerObservation() {
  if (connection_ && !globalMonitor_) {
    globalMonitor_ = GlobalEventMonitor::install(
        connection_, kGlobalMonitorMask,
        [this](EventKind kind, unsigned buttons) { handleGlobalEvent(kind, buttons); });
  }
  startLocalObservation();
}

void PointerTracking::startLocalObservation() {
  if (localMonitor_) {
    return;
  }
  localMonitor_ = std::make_unique<LocalEventMonitor>(
      kLocalMonitorMask, [this](const LocalEvent& event) { return handleLocalEvent(event); });
}

void PointerTracking::removeEventMonitors() {
  hover_.cancel();
  settle_.cancel();
  warpWatch_.cancel();
  globalMonitor_.reset();
  localMonitor_.reset();
}

void PointerTracking::handleGlobalEvent(EventKind kind, unsigned buttons) {
  switch (kind) {
    case EventKind::leftMouseDown:
    case EventKind::rightMouseDown:
      // Necessarily outside the cards: the panel would have taken it.
      tray_.closeTrayOnOutsidePress();
      fan_.scheduleDismiss();
      return;
    case EventKind::leftMouseUp:
      drops_.disarmDropTarget();
      dragEnded();
      break;
    default:
      break;
  }
  LocalEvent event;
  event.kind = kind;
  pointerMoved(event, buttons);
}

bool PointerTracking::handleLocalEvent(const LocalEvent& event) {
  if (windowEvents_.recordShortcutEvent(event)) {
    return true;
  }
  if (event.kind == EventKind::leftMouseDown || event.kind == EventKind::leftMouseUp) {
    windowEvents_.windowMouseEvent(event);
  }
  if (event.kind == EventKind::leftMouseUp) {
    drops_.disarmDropTarget();
    dragEnded();
  }
  if (event.kind == EventKind::keyDown) {
    // The fan then stays open until the pointer moves.
    fan_.cancelDismiss();
    return false;
  }
  pointerMoved(event, desktop_.pressedMouseButtons());
  return false;
}

void PointerTracking::pointerMoved(const LocalEvent& event, unsigned buttons) {
  lastMouse_ = event;
  trackPointer(buttons);
  followMotionAsNeeded(buttons);
}

bool PointerTracking::followsAllMotion() const {
  return globalMonitor_ && globalMonitor_->followsAllMotion();
}

// Motion that can change nothing need not wake us at all. With no button held: far from every
// top edge with the fan closed (edge hover only cancels an arming that is not there). With one
// held: while nothing is open or armed and the drag pasteboard holds nothing new (a change turns
// motion back on for the rest of that drag).
void PointerTracking::followMotionAsNeeded(unsigned buttons) {
  if (!globalMonitor_) {
    return;
  }
  followWarpsWhileOpen();
  const bool onlyEdgeAndDrops = !state_.expanded() && !state_.arming() && !state_.dragging() &&
                                !state_.dropArmed() && !state_.trayOpen();
  if (buttons != 0) {
    const long count = dragPasteboard_ ? dragPasteboard_->changeCount() : lastDragCount_;
    if (onlyEdgeAndDrops && count == lastDragCount_) {
      globalMonitor_->leaveMotionUnheardWhileButtonsHeld();
    } else {
      globalMonitor_->followAllMotion();
    }
    return;
  }
  const auto screens = desktop_.screens();
  if (onlyEdgeAndDrops && fan::farFromEdgeWatch(desktop_.mouseLocation(), screens)) {
    globalMonitor_->followMotionOnlyNear(fan::edgeWatchZones(screens));
  } else {
    globalMonitor_->followAllMotion();
  }
}

void PointerTracking::followWarpsWhileOpen() {
  if (!state_.expanded()) {
    warpWatch_.cancel();
  } else if (!warpWatch_.isPending()) {
    warpWatch_ = MainQueue::every(kWarpCheckInterval, [this] { checkForWarp(); });
  }
}

// Held buttons are left alone: a drag moves the pointer with raw motion, and its press decided
// whose it is.
void PointerTracking::checkForWarp() {
  if (!state_.expanded() || !globalMonitor_) {
    warpWatch_.cancel();
    return;
  }
  const unsigned buttons = desktop_.pressedMouseButtons();
  if (buttons == 0 && desktop_.mouseLocation() != lastLocation_) {
    handleGlobalEvent(EventKind::mouseMoved, buttons);
  }
}

// Positions are read when the event is handled, never taken from the event, and only when
// something needs them: reading one is a round trip to the X server, which a drag far from
// every edge must not cost on every motion.
void PointerTracking::trackPointer(unsigned buttons) {
  std::optional<Point> read;
  const auto location = [&] {
    if (!read) {
      read = desktop_.mouseLocation();
      lastLocation_ = read;
    }
    return *read;
  };
  if (state_.trayOpen()) {
    tray_.updateTrayPointer(location());
  }
  if (buttons != 0) {
    if ((buttons & kLeftMouseButton) != 0 && trackDropArming(location)) {
      return;
    }
    if (!state_.expanded()) {
      cancelArming();
      edgeHover_.reset();
      return;
    }
  } else {
    dragEnded();
    if (state_.dropArmed()) {
      drops_.disarmDropTarget();
    }
    if (!state_.expanded()) {
      trackEdgeHover(location());
      return;
    }
    edgeHover_.pointerAt(desktop_, location());
  }
  updatePointerFeedback(location());
  if (fan_.keepOpenAtPointer()) {
    fan_.cancelDismiss();
  } else if (!fan_.dismissPending()) {
    // A pending timer is left to run.
    fan_.scheduleDismiss();
  }
}

// While the left button is held. With nothing new on the drag pasteboard and nothing armed there
// is nothing to decide, and the pointer's position is not read.
bool PointerTracking::trackDropArming(const std::function<Point()>& location) {
  if (state_.dragging()) {
    return false;
  }
  const long count = dragPasteboard_ ? dragPasteboard_->changeCount() : lastDragCount_;
  if (count == lastDragCount_ && !state_.dropArmed()) {
    return false;
  }
  const auto decision = fan::trackDropArming(desktop_, location(), count != lastDragCount_,
                                             state_.dropArmed(), state_.dropHovering());
  if (decision.countSeen) {
    lastDragCount_ = count;
  }
  switch (decision.step) {
    case fan::DropStep::arm:
      drops_.armDropTarget(*decision.screen);
      break;
    case fan::DropStep::disarm:
      drops_.disarmDropTarget();
      break;
    case fan::DropStep::none:
      break;
  }
  return decision.handled;
}

// What the drag pasteboard held during a drag is not new to the next one: a later press that
// only selects text near the top must not arm the drop target for it.
void PointerTracking::dragEnded() {
  if (dragPasteboard_) {
    lastDragCount_ = dragPasteboard_->changeCount();
  }
}

void PointerTracking::trackEdgeHover(Point location) {
  const auto decision = edgeHover_.move(desktop_, location, state_.dragging());
  switch (decision.step) {
    case fan::EdgeHover::Step::startArming:
      startArming(*decision.screen);
      break;
    case fan::EdgeHover::Step::cancelArming:
      cancelArming();
      break;
    case fan::EdgeHover::Step::none:
      break;
  }
}

void PointerTracking::startArming(const Screen& screen) {
  hover_.cancel();
  write_.setArming(true);
  fanArming_.showForArming(screen, /*takesMouse=*/false);
  page_.state(false);
  hover_ = MainQueue::asyncAfter(kHoverDelay, [this, screen] { hoverTimerFired(screen); });
}

// The pointer may have left by a warp, which no motion told us of: where it is now decides
// whether its next arrival at the edge is fresh, and what watches for it.
void PointerTracking::hoverTimerFired(const Screen& screen) {
  const Point location = desktop_.mouseLocation();
  if (fan::inEdgeBand(location, screen.frame) &&
      fan::canReveal(desktop_, screen, state_.dragging())) {
    fan_.reveal(false, false);
    return;
  }
  edgeHover_.pointerAt(desktop_, location);
  cancelArming();
  followMotionAsNeeded(desktop_.pressedMouseButtons());
}

void PointerTracking::stopArming() {
  hover_.cancel();
  write_.setArming(false);
  if (!globalMonitor_) {
    return;
  }
  // The fan opened (it follows the pointer) or closed. Once it has, the pointer's place decides
  // what watches it: a warp after the close makes no motion that would.
  globalMonitor_->followAllMotion();
  settle_ = MainQueue::async([this] { followMotionAsNeeded(desktop_.pressedMouseButtons()); });
}

void PointerTracking::cancelArming() {
  hover_.cancel();
  if (!state_.arming()) {
    return;
  }
  write_.setArming(false);
  page_.state(false);
  fanArming_.hideUnlessExpanded();
}

void PointerTracking::pointerLeftFan() {
  feedback_.forgetInside();
  bridge_.send(pointerMessage(std::nullopt), fanViews_.view());
}

bool PointerTracking::pointerOnCard(Point global) const {
  const NotePanel* panel = fanViews_.panel();
  if (panel == nullptr) {
    return false;
  }
  const Rect panelFrame = panel->frame();
  const auto page = fan::toPagePoint(global, panelFrame, contentFrame(panelFrame));
  return fan::hitsCard(page.point, state_.cardHitAreas());
}

void PointerTracking::cardAreasChanged() {
  updatePointerHitTest(desktop_.mouseLocation());
}

// Left alone while a drop is armed or a note is dragged out: those own the panel's input.
void PointerTracking::updatePointerHitTest(Point point) {
  NotePanel* panel = fanViews_.panel();
  if (!state_.expanded() || state_.dragging() || state_.dropArmed() || panel == nullptr) {
    return;
  }
  const bool ignores = !pointerOnCard(point);
  if (ignores != panel->ignoresMouseEvents()) {
    panel->setIgnoresMouseEvents(ignores);
  }
}

void PointerTracking::updatePointerFeedback(Point point) {
  const NotePanel* panel = fanViews_.panel();
  if (panel == nullptr) {
    return;
  }
  const Rect panelFrame = panel->frame();
  const auto page = fan::toPagePoint(point, panelFrame, contentFrame(panelFrame));
  updatePointerHitTest(point);
  const auto message = feedback_.move(page, desktop_.now());
  if (message) {
    bridge_.send(pointerMessage(message->position), fanViews_.view());
  }
}

}  // namespace brindlet
