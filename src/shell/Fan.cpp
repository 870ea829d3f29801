#include "Fan.h"

#include <limits>

#include "FanConversions.h"
#include "FanGeometry.h"
#include "NotePanel.h"
#include "PanelWindowing.h"
#include "PointerDecisions.h"
#include "Version.h"
#include "WebView.h"

namespace brindlet {
namespace {

constexpr double kPeekSeconds = 4;
// Long enough for the page's closing animation.
constexpr double kHideDelay = 0.24;

}  // namespace

Fan::Fan(Desktop& desktop, bool testing)
    : desktop_(desktop),
      testing_(testing),
      dismissalPointer_([this] { return desktop_.mouseLocation(); }),
      dismissalButtons_([this] { return desktop_.pressedMouseButtons(); }) {}

Fan::~Fan() {
  close();
}

void Fan::buildPanel(std::unique_ptr<WebView> view) {
  panel_ = std::make_unique<NotePanel>(Rect{0, 0, 900, 180}, PanelLevel::Floating);
  panel_->setTitle("Kestrap");
  view_ = std::move(view);
  panel_->setContent(view_.get());
  focusWatch_ = std::make_unique<PanelWindowWatch>(
      *panel_, PanelWindowWatch::Handlers{.focusChanged =
                                              [this](bool focused) {
                                                if (!focused) {
                                                  panelResignedKey();
                                                }
                                              },
                                          .deminiaturized = nullptr});
}

// The fan keeps the keyboard only while it has it; without it, it may close.
void Fan::panelResignedKey() {
  panel_->setKeyboardAccess(false);
  scheduleDismiss();
}

void Fan::close() {
  focusWatch_.reset();
  if (panel_) {
    panel_->close();
  }
}

std::optional<Screen> Fan::activeScreen() const {
  return fan::activeScreen(desktop_, currentScreen_);
}

std::optional<Screen> Fan::screenAtPointer() const {
  return fan::screenHolding(desktop_, desktop_.mouseLocation());
}

void Fan::takeCurrentScreenAtPointer() {
  currentScreen_ = screenAtPointer();
  if (!currentScreen_) {
    currentScreen_ = desktop_.mainScreen();
  }
}

void Fan::sizePanel() {
  const auto screen = activeScreen();
  if (!screen || !panel_) {
    return;
  }
  panel_->setFrame(fan::panelFrame(screen->frame, screen->visibleFrame, previewing_));
}

double Fan::peekRemaining() const {
  return peekUntil_ - desktop_.now();
}

void Fan::reveal(bool focus, bool peek) {
  if (!panel_) {
    return;
  }
  neighbours_.stopArming();
  dismiss_.cancel();
  hideWork_.cancel();
  // An open fan keeps its screen; a peek keeps the one its caller chose.
  if (!expanded_ && !peek) {
    takeCurrentScreenAtPointer();
  }
  expanded_ = true;
  panel_->setKeyboardAccess(focus);
  panel_->setIgnoresMouseEvents(false);
  if (peek) {
    peekUntil_ = desktop_.now() + kPeekSeconds;
  }
  sizePanel();
  panel_->orderFrontRegardless();
  if (!focus) {
    neighbours_.raisedWithoutFocus();
  }
  neighbours_.state(focus);
  if (focus) {
    // Read before we take the focus, so the settings window can hand it back later.
    previousApplication_ = desktop_.activeWindow();
    panel_->makeKeyAndOrderFront();
  }
  if (peek) {
    scheduleDismiss();
  }
  if (!testing_) {
    neighbours_.setupMenu();
  }
}

void Fan::collapse() {
  if (!panel_) {
    return;
  }
  neighbours_.stopArming();
  dismiss_.cancel();
  hideWork_.cancel();
  expanded_ = false;
  pinned_ = false;
  previewing_ = false;
  composing_ = false;
  panel_->setKeyboardAccess(false);
  neighbours_.disarmDropTarget();
  neighbours_.closeTray();
  panel_->setIgnoresMouseEvents(true);
  neighbours_.pointerLeft();
  neighbours_.state(false);
  if (!testing_) {
    neighbours_.setupMenu();
  }
  hideWork_ = MainQueue::asyncAfter(neighbours_.reducedMotion() ? 0 : kHideDelay,
                                    [this] { hideAfterCollapse(); });
}

// A reveal, edge hover or drop arming since the collapse keeps the panel up.
void Fan::hideAfterCollapse() {
  if (expanded_ || neighbours_.holdsPanel()) {
    return;
  }
  panel_->orderOut();
  neighbours_.clearMaterials();
}

void Fan::scheduleDismiss() {
  dismiss_.cancel();
  if (!expanded_ || pinned_ || dragging_ || previewing_ || composing_ ||
      neighbours_.dropHovering() || neighbours_.trayOpen()) {
    return;
  }
  // During a peek the timer fires when the peek ends.
  const double delay = fan::dismissDelay(peekUntil_ - desktop_.now());
  dismiss_ = MainQueue::asyncAfter(delay, [this] {
    // Kept open: pointer tracking schedules again once the pointer moves.
    if (!keepOpenAtPointer()) {
      collapse();
    }
  });
}

bool Fan::keepOpenAtPointer() {
  fan::KeepOpenInputs inputs;
  inputs.previewing = previewing_;
  inputs.composing = composing_;
  inputs.dropHovering = neighbours_.dropHovering();
  inputs.buttons = dismissalButtons_();
  inputs.pointer = dismissalPointer_();
  if (panel_) {
    inputs.panelFrame = panel_->frame();
    inputs.viewFrame = contentFrame(panel_->frame());
  }
  inputs.cards = neighbours_.cardHitAreas();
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

void Fan::toggleRailFromShortcut() {
  const auto target = fan::shortcutScreen(desktop_, currentScreen_);
  if (expanded_ && displayID(target) == displayID(activeScreen())) {
    collapse();
    return;
  }
  // Open on another screen: the fan moves to the pointer's screen and takes focus.
  currentScreen_ = target;
  reveal(true, false);
}

// There is no separate unpin: collapsing unpins.
void Fan::pinNotes() {
  if (!expanded_) {
    reveal(false, false);
  }
  pinned_ = true;
  dismiss_.cancel();
  neighbours_.state(false);
  if (!testing_) {
    neighbours_.setupMenu();
  }
}

void Fan::chooseScreenIfHidden() {
  if (!expanded_) {
    takeCurrentScreenAtPointer();
  }
}

void Fan::screenChanged() {
  takeCurrentScreenAtPointer();
  if (expanded_) {
    sizePanel();
    neighbours_.state(false);
  }
}

void Fan::followScreenChanges() {
  screenChanges_ = desktop_.observeScreenChanges([this] { screenChanged(); });
}

// Also when pinned.
void Fan::willSleep() {
  collapse();
}

void Fan::showForArming(const Screen& screen, bool takesMouse) {
  currentScreen_ = screen;
  hideWork_.cancel();
  sizePanel();
  panel_->setIgnoresMouseEvents(!takesMouse);
  panel_->orderFrontRegardless();
  neighbours_.raisedWithoutFocus();
}

void Fan::hideUnlessExpanded() {
  if (!expanded_ && panel_) {
    panel_->orderOut();
  }
}

void Fan::setDismissalProbes(std::function<Point()> pointer, std::function<unsigned()> buttons) {
  dismissalPointer_ = std::move(pointer);
  dismissalButtons_ = std::move(buttons);
}

void Fan::stop() {
  focusWatch_.reset();
  dismiss_.cancel();
  hideWork_.cancel();
}

}  // namespace brindlet
