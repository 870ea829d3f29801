// The note fan: where its panel stands, reveal and peek, collapse and the delayed hide, the
// dismissal timer with its keep-open test, pin, the open shortcut, screen changes and sleep.

#include <limits>

#include "AppDelegate.h"
#include "BridgeMessages.h"
#include "FanConversions.h"
#include "FanGeometry.h"
#include "FullScreen.h"
#include "NotePanel.h"

namespace brindlet {
namespace {

constexpr double kPeekSeconds = 4;
// Long enough for the page's closing animation.
constexpr double kHideDelay = 0.24;

}  // namespace

void AppDelegate::sizePanel() {
  const auto screen = activeScreen();
  if (!screen || !fan.panel) {
    return;
  }
  fan.panel->setFrame(fan::panelFrame(screen->frame, screen->visibleFrame, fan.previewing));
}

void AppDelegate::reveal(bool focus, bool peek) {
  if (!fan.panel) {
    return;
  }
  pointer.hover.invalidate();
  fan.dismiss.invalidate();
  fan.hideWork.cancel();
  pointer.arming = false;
  // An open fan keeps its screen; a peek keeps the one its caller chose.
  if (!fan.expanded && !peek) {
    fan.currentScreen = screenAtPointer();
    if (!fan.currentScreen) {
      fan.currentScreen = Screens::main();
    }
  }
  fan.expanded = true;
  fan.panel->setKeyboardAccess(focus);
  fan.panel->setIgnoresMouseEvents(false);
  if (peek) {
    fan.peekUntil = MainQueue::now() + kPeekSeconds;
  }
  sizePanel();
  fan.panel->orderFrontRegardless();
  state(focus);
  if (focus) {
    // Read before we take the focus, so the settings window can hand it back later.
    std::optional<ActiveWindow> frontmost;
    if (pointer.xConnection) {
      frontmost = activeWindow(*pointer.xConnection);
    }
    fan.previousApplication =
        frontmost ? std::optional<unsigned long>(frontmost->window) : std::nullopt;
    fan.panel->makeKeyAndOrderFront();
  }
  if (peek) {
    scheduleDismiss();
  }
  if (!testing.testing) {
    setupMenu();
  }
}

void AppDelegate::collapse() {
  if (!fan.panel) {
    return;
  }
  pointer.hover.invalidate();
  fan.dismiss.invalidate();
  fan.hideWork.cancel();
  fan.expanded = false;
  fan.pinned = false;
  pointer.arming = false;
  fan.previewing = false;
  fan.composing = false;
  fan.panel->setKeyboardAccess(false);
  disarmDropTarget();
  closeTray();
  fan.panel->setIgnoresMouseEvents(true);
  pointer.feedback.forgetInside();
  send(pointerMessage(std::nullopt), fan.web.get());
  state(false);
  if (!testing.testing) {
    setupMenu();
  }
  fan.hideWork =
      MainQueue::asyncAfter(reducedMotion() ? 0 : kHideDelay, [this] { hideAfterCollapse(); });
}

// A reveal, edge hover or drop arming since the collapse keeps the panel up.
void AppDelegate::hideAfterCollapse() {
  if (fan.expanded || pointer.arming || drop.dropArmed) {
    return;
  }
  fan.panel->orderOut();
  surfaces.materialViews.clear();
}

void AppDelegate::scheduleDismiss() {
  fan.dismiss.invalidate();
  if (!fan.expanded || fan.pinned || fan.dragging || fan.previewing || fan.composing ||
      drop.dropHovering || tray.trayPanel) {
    return;
  }
  // During a peek the timer fires when the peek ends.
  const double delay = fan::dismissDelay(fan.peekUntil - MainQueue::now());
  fan.dismiss = Timer(delay, false, [this] {
    // Kept open: pointer tracking schedules again once the pointer moves.
    if (!keepOpenAtPointer()) {
      collapse();
    }
  });
}

bool AppDelegate::keepOpenAtPointer() {
  fan::KeepOpenInputs inputs;
  inputs.previewing = fan.previewing;
  inputs.composing = fan.composing;
  inputs.dropHovering = drop.dropHovering;
  inputs.buttons = testing.dismissalButtons();
  inputs.pointer = testing.dismissalPointer();
  if (fan.panel) {
    inputs.panelFrame = fan.panel->frame();
    inputs.viewFrame = contentFrame(fan.panel->frame());
  }
  inputs.cards = surfaces.cardHitAreas;
  if (const auto screen = activeScreen()) {
    inputs.screenFrame = screen->frame;
    inputs.visibleFrame = screen->visibleFrame;
  } else {
    // No screen, no top band: NaN bounds contain nothing.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    inputs.screenFrame = inputs.visibleFrame = {nan, nan, nan, nan};
  }
  return fan::keepOpenAtPointer(inputs);
}

void AppDelegate::toggleRailFromShortcut() {
  auto target = screenAtPointer();
  if (!target) {
    target = Screens::main();
  }
  if (!target) {
    target = fan.currentScreen;
  }
  if (!target) {
    const auto screens = Screens::all();
    if (!screens.empty()) {
      target = screens.front();
    }
  }
  if (fan.expanded && displayID(target) == displayID(activeScreen())) {
    collapse();
    return;
  }
  // Open on another screen: the fan moves to the pointer's screen and takes focus.
  fan.currentScreen = target;
  reveal(true, false);
}

// There is no separate unpin: collapsing unpins.
void AppDelegate::pinNotes() {
  if (!fan.expanded) {
    reveal(false, false);
  }
  fan.pinned = true;
  fan.dismiss.invalidate();
  state(false);
  if (!testing.testing) {
    setupMenu();
  }
}

void AppDelegate::chooseScreenIfHidden() {
  if (fan.expanded) {
    return;
  }
  fan.currentScreen = screenAtPointer();
  if (!fan.currentScreen) {
    fan.currentScreen = Screens::main();
  }
}

void AppDelegate::screenChanged() {
  fan.currentScreen = screenAtPointer();
  if (!fan.currentScreen) {
    fan.currentScreen = Screens::main();
  }
  if (fan.expanded) {
    sizePanel();
    state(false);
  }
}

// Also when pinned.
void AppDelegate::willSleep() {
  collapse();
}

}  // namespace brindlet
