/*
 * Shows, sizes and hides the fan's panel and keeps the page, tray and drop target in step with it.
 * Opening and closing follow one path: both timers are cancelled, the rules change the shared
 * state, the panel is adjusted to it, and the page is told. Closing has a second, delayed step
 * that takes the window off the screen, and that step reads the state again because the fan may
 * have been needed in the meantime. dismiss_ closes an open fan, while hideWork_ hides one that is
 * already closed.
 */
#include "Fan.h"

#include <limits>

#include "DropTargetControl.h"
#include "FanConversions.h"
#include "FanGeometry.h"
#include "FanRules.h"
#include "MaterialsControl.h"
#include "NotePanel.h"
#include "PagePush.h"
#include "PanelWindowing.h"
#include "PointerControl.h"
#include "PointerDecisions.h"
#include "ReducedMotion.h"
#include "SettingsWindowControl.h"
#include "TrayControl.h"
#include "Version.h"
#include "WebView.h"

namespace brindlet {
namespace {

// Long enough for the page's closing animation.
constexpr double kHideDelay = 0.24;

}  // namespace

Fan::Fan(Desktop& desktop, ShellState::FanWriter state, bool menusFollowChanges, PagePush& page,
         PointerControl& pointer, TrayControl& tray, DropTargetControl& drops,
         MaterialsControl& materials, SettingsWindowControl& settings)
    : desktop_(desktop),
      state_(state.state()),
      write_(state),
      rules_(state, desktop),
      menusFollowChanges_(menusFollowChanges),
      page_(page),
      pointer_(pointer),
      tray_(tray),
      drops_(drops),
      materials_(materials),
      settings_(settings) {}

Fan::~Fan() {
  close();
}

// The 900 by 180 frame is only a start: sizePanel() replaces it before the panel is first raised.
// The panel gets a plain pointer to the view, and view_ keeps the ownership.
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
  write_.setKeyboardAccess(false);
  scheduleDismiss();
}

// A note's preview and the page's composer take the fan's place in turn.
void Fan::startPreview() {
  write_.setPreviewing(true);
  write_.setComposing(false);
}

void Fan::endPreview() {
  write_.setPreviewing(false);
}

void Fan::startComposing() {
  write_.setComposing(true);
  write_.setPreviewing(false);
}

void Fan::endComposing() {
  write_.setComposing(false);
}

void Fan::close() {
  // The watch goes before the panel closes, because its handler uses the panel and would schedule
  // a dismissal on the loss of focus.
  focusWatch_.reset();
  if (panel_) {
    panel_->close();
  }
}

std::optional<Screen> Fan::activeScreen() const {
  return rules_.activeScreen();
}

std::optional<Screen> Fan::screenAtPointer() const {
  return fan::screenHolding(desktop_, desktop_.mouseLocation());
}

void Fan::sizePanel() {
  const auto screen = activeScreen();
  if (!screen || !panel_) {
    return;
  }
  // The frame depends on whether a preview is showing, so whoever changes that must call
  // sizePanel() afterwards; startPreview() and endPreview() only set the flag.
  panel_->setFrame(fan::panelFrame(screen->frame, screen->visibleFrame, state_.previewing()));
}

double Fan::peekRemaining() const {
  return rules_.peekRemaining();
}

void Fan::reveal(bool focus, bool peek) {
  if (!panel_) {
    return;
  }
  pointer_.stopArming();
  // A dismissal or hide left over from before would otherwise take away the panel that is being
  // shown.
  dismiss_.cancel();
  hideWork_.cancel();
  rules_.reveal(focus, peek);
  panel_->setKeyboardAccess(focus);
  panel_->setIgnoresMouseEvents(false);
  // Sized before it is raised, so that it does not appear with the frame of an earlier screen or
  // preview.
  sizePanel();
  panel_->orderFrontRegardless();
  if (!focus) {
    settings_.fanRaisedWithoutFocus();
  }
  page_.state(focus);
  if (focus) {
    // Read before we take the focus, so the settings window can hand it back later.
    previousApplication_ = desktop_.activeWindow();
    panel_->makeKeyAndOrderFront();
    if (WebView* page = view()) {
      page->makeFirstResponder();
    }
  }
  // Only a peek starts its own dismissal. A plain reveal stays until something else calls
  // scheduleDismiss(), such as the loss of focus.
  if (peek) {
    scheduleDismiss();
  }
  if (menusFollowChanges_) {
    tray_.setupMenu();
  }
}

void Fan::collapse() {
  if (!panel_) {
    return;
  }
  pointer_.stopArming();
  dismiss_.cancel();
  hideWork_.cancel();
  rules_.collapse();
  panel_->setKeyboardAccess(false);
  drops_.disarmDropTarget();
  tray_.closeTray();
  // The window stays up while the page plays its closing animation, so clicks must already pass
  // through it.
  panel_->setIgnoresMouseEvents(true);
  pointer_.pointerLeftFan();
  page_.state(false);
  if (menusFollowChanges_) {
    tray_.setupMenu();
  }
  hideWork_ =
      MainQueue::asyncAfter(reducedMotion() ? 0 : kHideDelay, [this] { hideAfterCollapse(); });
}

// A reveal, edge hover or drop arming since the collapse keeps the panel up.
void Fan::hideAfterCollapse() {
  if (state_.expanded() || state_.holdsPanelUp() || drops_.receivingDrag()) {
    return;
  }
  panel_->orderOut();
  // Cleared only once the panel is off the screen, so the materials last through the closing
  // animation.
  materials_.clearMaterials();
}

void Fan::scheduleDismiss() {
  dismiss_.cancel();
  const auto delay = rules_.dismissDelay();
  // No delay from the rules means no dismissal. The earlier timer is already cancelled by then, so
  // nothing stays pending.
  if (!delay) {
    return;
  }
  dismiss_ = MainQueue::asyncAfter(*delay, [this] {
    // Kept open: pointer tracking schedules again once the pointer moves.
    if (!keepOpenAtPointer()) {
      collapse();
    }
  });
}

// Takes a fresh snapshot at each call, so the dismissal timer judges the pointer, buttons and
// state as they are when it fires, not when it was set.
bool Fan::keepOpenAtPointer() {
  fan::KeepOpenInputs inputs;
  inputs.previewing = state_.previewing();
  inputs.composing = state_.composing();
  inputs.dropHovering = state_.dropHovering();
  inputs.buttons = desktop_.pressedMouseButtons();
  inputs.pointer = desktop_.mouseLocation();
  if (panel_) {
    inputs.panelFrame = panel_->frame();
    inputs.viewFrame = contentFrame(panel_->frame());
  }
  inputs.cards = state_.cardHitAreas();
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
  switch (rules_.shortcut()) {
    case fan::FanRules::ShortcutStep::collapse:
      collapse();
      return;
    case fan::FanRules::ShortcutStep::revealWithFocus:
      reveal(true, false);
      return;
  }
}

void Fan::pinNotes() {
  if (!state_.expanded()) {
    reveal(false, false);
  }
  // reveal() may have pushed the page a state without the pin and left a timer running, so the
  // timer is cancelled and the state pushed again after pinning.
  rules_.pin();
  dismiss_.cancel();
  page_.state(false);
  if (menusFollowChanges_) {
    tray_.setupMenu();
  }
}

void Fan::chooseScreenIfHidden() {
  rules_.chooseScreenIfHidden();
}

void Fan::screenChanged() {
  // The screen is taken even while the fan is closed; only an open fan is resized and pushed to
  // the page at once.
  rules_.takeScreenAtPointer();
  if (state_.expanded()) {
    sizePanel();
    page_.state(false);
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
  rules_.standOn(screen);
  // A collapse shortly before may still have its hide pending, which would take the armed panel
  // away. The fan is not marked as expanded here, so hideUnlessExpanded() can undo this.
  hideWork_.cancel();
  sizePanel();
  panel_->setIgnoresMouseEvents(!takesMouse);
  panel_->orderFrontRegardless();
  settings_.fanRaisedWithoutFocus();
}

void Fan::hideUnlessExpanded() {
  if (!state_.expanded() && panel_) {
    panel_->orderOut();
  }
}

void Fan::stop() {
  // The watch ends before the timers are cancelled, since a loss of focus after that would
  // schedule a new dismissal.
  focusWatch_.reset();
  dismiss_.cancel();
  hideWork_.cancel();
}

}  // namespace brindlet
