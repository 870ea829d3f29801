// Pointer tracking: both event monitors, edge hover with its timer and the full-screen test,
// drop arming from the drag pasteboard's count, the fan's click-through over its cards and the
// "pointer" messages to the pages.

#include <unistd.h>

#include <vector>

#include "AppDelegate.h"
#include "BridgeMessages.h"
#include "DragPasteboard.h"
#include "FanConversions.h"
#include "FanGeometry.h"
#include "FullScreen.h"
#include "NotePanel.h"
#include "PrivateXConnection.h"

namespace brindlet {
namespace {

// Left mouse down, left mouse up, right mouse down, mouse moved, left and right dragged.
constexpr EventMask kGlobalMonitorMask = 0xEE;
// As the global mask without right mouse down, plus key down, key up and flags changed.
constexpr EventMask kLocalMonitorMask = 0x1CE6;
constexpr double kHoverDelay = 0.5;
constexpr unsigned kLeftButton = 1u << 0;

std::optional<Screen> screenHolding(Point global) {
  const auto screens = Screens::all();
  std::vector<fan::Rect> frames;
  frames.reserve(screens.size());
  for (const auto& screen : screens) {
    frames.push_back(screen.frame);
  }
  const auto index = fan::screenAtPointer(frames, global);
  return index ? std::optional<Screen>(screens[*index]) : std::nullopt;
}

}  // namespace

std::optional<Screen> AppDelegate::activeScreen() const {
  if (fan.currentScreen) {
    return fan.currentScreen;
  }
  if (auto main = Screens::main()) {
    return main;
  }
  const auto screens = Screens::all();
  return screens.empty() ? std::nullopt : std::optional<Screen>(screens.front());
}

std::optional<Screen> AppDelegate::screenAtPointer() const {
  return screenHolding(Screens::mouseLocation());
}

void AppDelegate::openPointerSources() {
  pointer.xConnection = PrivateXConnection::open();
  if (pointer.xConnection) {
    pointer.dragPasteboard = std::make_unique<DragPasteboard>(pointer.xConnection);
    pointer.lastDragCount = pointer.dragPasteboard->changeCount();
  }
}

// The monitors live in the delegate, so their handlers never outlive it.
void AppDelegate::startPointerObservation() {
  if (!testing.testing && pointer.xConnection && !pointer.globalMonitor) {
    pointer.globalMonitor =
        GlobalEventMonitor::install(pointer.xConnection, kGlobalMonitorMask,
                                    [this](EventKind kind) { handleGlobalEvent(kind); });
  }
  startLocalObservation();
}

void AppDelegate::startLocalObservation() {
  if (pointer.localMonitor) {
    return;
  }
  pointer.localMonitor = std::make_unique<LocalEventMonitor>(
      kLocalMonitorMask, [this](const LocalEvent& event) { return handleLocalEvent(event); });
}

void AppDelegate::handleGlobalEvent(EventKind kind) {
  switch (kind) {
    case EventKind::leftMouseDown:
    case EventKind::rightMouseDown:
      // Necessarily outside the cards: the panel would have taken it.
      closeTray();
      scheduleDismiss();
      return;
    case EventKind::leftMouseUp:
      disarmDropTarget();
      break;
    default:
      break;
  }
  LocalEvent event;
  event.kind = kind;
  pointerMoved(event);
}

bool AppDelegate::handleLocalEvent(const LocalEvent& event) {
  if (recordShortcutEvent(event)) {
    return true;
  }
  const bool leftDown = event.kind == EventKind::leftMouseDown;
  if (leftDown && settings.settings && event.window == windowIdentity(*settings.settings)) {
    settings.settingsMouseDown = event;
  }
  if (event.kind == EventKind::leftMouseUp) {
    settings.settingsMouseDown.reset();
    disarmDropTarget();
  }
  if (leftDown && tray.trayPanel && event.window != windowIdentity(*tray.trayPanel)) {
    closeTray();
  }
  if (event.kind == EventKind::keyDown) {
    // The fan then stays open until the pointer moves.
    fan.dismiss.invalidate();
    return false;
  }
  pointerMoved(event);
  return false;
}

// Positions are read now, never taken from the event.
void AppDelegate::pointerMoved(const LocalEvent& event) {
  pointer.lastMouse = event;
  const Point location = Screens::mouseLocation();
  updateTrayPointer(location);
  const unsigned buttons = Screens::pressedMouseButtons();
  if (buttons != 0) {
    if ((buttons & kLeftButton) != 0 && trackDropArming(location)) {
      return;
    }
    if (!fan.expanded) {
      cancelArming();
      pointer.previousEdge = false;
      return;
    }
  } else {
    if (drop.dropArmed) {
      disarmDropTarget();
    }
    if (!fan.expanded) {
      trackEdgeHover(location);
      return;
    }
  }
  updatePointerFeedback(location);
  if (keepOpenAtPointer()) {
    fan.dismiss.invalidate();
  } else if (!fan.dismiss.isValid()) {
    // A pending timer is left to run.
    scheduleDismiss();
  }
}

// While the left button is held.
bool AppDelegate::trackDropArming(Point location) {
  if (fan.dragging) {
    return false;
  }
  const auto screen = screenHolding(location);
  if (!screen) {
    return false;
  }
  const long count =
      pointer.dragPasteboard ? pointer.dragPasteboard->changeCount() : pointer.lastDragCount;
  if (count == pointer.lastDragCount && !drop.dropArmed) {
    return false;
  }
  pointer.lastDragCount = count;
  if (fan::inDropArmBand(location, screen->frame)) {
    armDropTarget(*screen);
    return true;
  }
  if (drop.dropArmed && !drop.dropHovering &&
      fan::beyondDropDisarm(location, screen->visibleFrame)) {
    disarmDropTarget();
  }
  return false;
}

// Only a fresh entry into the band starts arming; staying there changes nothing.
void AppDelegate::trackEdgeHover(Point location) {
  const auto screen = screenHolding(location);
  if (!screen) {
    cancelArming();
    pointer.previousEdge = false;
    return;
  }
  const bool inBand = fan::inEdgeBand(location, screen->frame);
  if (!inBand) {
    cancelArming();
  } else if (!pointer.previousEdge && canReveal(*screen)) {
    startArming(*screen);
  }
  pointer.previousEdge = inBand;
}

void AppDelegate::startArming(const Screen& screen) {
  pointer.hover.invalidate();
  fan.currentScreen = screen;
  fan.hideWork.cancel();
  pointer.arming = true;
  sizePanel();
  fan.panel->setIgnoresMouseEvents(true);
  fan.panel->orderFrontRegardless();
  state(false);
  pointer.hover = Timer(kHoverDelay, false, [this, screen] { hoverTimerFired(screen); });
}

void AppDelegate::hoverTimerFired(const Screen& screen) {
  if (fan::inEdgeBand(Screens::mouseLocation(), screen.frame) && canReveal(screen)) {
    reveal(false, false);
  } else {
    cancelArming();
  }
}

void AppDelegate::cancelArming() {
  pointer.hover.invalidate();
  if (!pointer.arming) {
    return;
  }
  pointer.arming = false;
  state(false);
  if (!fan.expanded) {
    fan.panel->orderOut();
  }
}

// Never over a full-screen window of another application.
bool AppDelegate::canReveal(const Screen& screen) {
  if (Screens::pressedMouseButtons() != 0 || fan.dragging) {
    return false;
  }
  if (!pointer.xConnection) {
    return true;
  }
  const auto frontmost = activeWindow(*pointer.xConnection);
  if (!frontmost || (frontmost->processId && *frontmost->processId == getpid())) {
    return true;
  }
  return !frontmost->coversScreen(screen.frame);
}

bool AppDelegate::pointerOnCard(Point global) const {
  if (!fan.panel) {
    return false;
  }
  const Rect panelFrame = fan.panel->frame();
  const auto page = fan::toPagePoint(global, panelFrame, contentFrame(panelFrame));
  return fan::hitsCard(page.point, surfaces.cardHitAreas);
}

// Left alone while a drop is armed or a note is dragged out: those own the panel's input.
void AppDelegate::updatePointerHitTest(Point point) {
  if (!fan.expanded || fan.dragging || drop.dropArmed || !fan.panel) {
    return;
  }
  const bool ignores = !pointerOnCard(point);
  if (ignores != fan.panel->ignoresMouseEvents()) {
    fan.panel->setIgnoresMouseEvents(ignores);
  }
}

void AppDelegate::updatePointerFeedback(Point point) {
  if (!fan.panel) {
    return;
  }
  const Rect panelFrame = fan.panel->frame();
  const auto page = fan::toPagePoint(point, panelFrame, contentFrame(panelFrame));
  updatePointerHitTest(point);
  const auto message = pointer.feedback.move(page, MainQueue::now());
  if (!message) {
    return;
  }
  send(pointerMessage(message->position), fan.web.get());
}

// Not throttled: the popup is small and short-lived.
void AppDelegate::updateTrayPointer(Point point) {
  if (!tray.trayPanel || !tray.trayWeb) {
    return;
  }
  const Rect panelFrame = tray.trayPanel->frame();
  const auto page = fan::toPagePoint(point, panelFrame, contentFrame(panelFrame));
  send(pointerMessage(page.inside ? std::optional<Point>(page.point) : std::nullopt),
       tray.trayWeb.get());
}

}  // namespace brindlet
