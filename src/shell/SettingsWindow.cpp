/*
 * Keeps at most one settings window; a change of mode replaces it. openSettings() notes which
 * window had the focus, build() makes the panel, its page and the helpers attached to the panel,
 * and presentSettings() brings it forward; closeSettings() undoes this and gives the focus back.
 * The window can be dragged two ways: by its edges, where the drag surface calls dragPressed(),
 * dragMoved() and dragReleased(), or at the page's request, where windowMouseEvent() must have
 * recorded the press before moveSettingsWindow() hands it to the window manager.
 */
#include "SettingsWindow.h"

#include <iostream>
#include <sstream>

#include "AppearanceMaterial.h"
#include "Bridge.h"
#include "FanControl.h"
#include "MaterialView.h"
#include "NotePanel.h"
#include "PanelCornerClip.h"
#include "PanelMoveDrag.h"
#include "PanelWindowing.h"
#include "PointerControl.h"
#include "Presentation.h"
#include "SettingsGeometry.h"
#include "ShellState.h"
#include "ShortcutEditing.h"
#include "VisibleFrame.h"
#include "WebView.h"
#include "WindowDragSurface.h"
#include "WindowFocus.h"
#include "WindowStacking.h"

namespace brindlet {
namespace {

std::string pointText(Point point) {
  std::ostringstream text;
  text << '{' << point.x << ", " << point.y << '}';
  return text.str();
}

}  // namespace

SettingsWindow::SettingsWindow(Bridge& bridge, Desktop& desktop, const Presentation& presentation,
                               const ShellState& state, bool reportsMoves, FanControl& fan,
                               PointerControl& pointer, ShortcutEditing& shortcuts)
    : bridge_(bridge),
      desktop_(desktop),
      presentation_(presentation),
      state_(state),
      reportsMoves_(reportsMoves),
      fan_(fan),
      pointer_(pointer),
      shortcuts_(shortcuts) {}

SettingsWindow::~SettingsWindow() {
  close();
}

// The shut-down path, which unlike closeSettings() neither hands the focus back nor touches the
// fan. The helpers were built on the panel and go before it closes, the watch among them, so
// closing no longer reports a focus change.
void SettingsWindow::close() {
  surface_.reset();
  material_.reset();
  materialLayer_.reset();
  clip_.reset();
  watch_.reset();
  if (view_) {
    bridge_.detach(*view_);
  }
  if (panel_) {
    panel_->close();
  }
}

std::optional<Rect> SettingsWindow::frame() const {
  return panel_ ? std::optional<Rect>(panel_->frame()) : std::nullopt;
}

std::optional<Rect> SettingsWindow::screenVisibleFrame() const {
  return panel_ ? std::optional<Rect>(visibleFrameFor(panel_->frame())) : std::nullopt;
}

WindowIdentity SettingsWindow::window() const {
  return panel_ ? windowIdentity(*panel_) : nullptr;
}

double SettingsWindow::clipRadius() const {
  return clip_ ? clip_->radius() : 0;
}

double SettingsWindow::materialMaskRadius() const {
  return material_ ? material_->maskRadius() : 0;
}

// The material's frame is relative to the panel, hence the origin of 0, 0. Moving the window needs
// no refit, but a change of size does.
void SettingsWindow::fitMaterial() {
  if (panel_ && material_) {
    const Rect frame = panel_->frame();
    material_->setFrame({0, 0, frame.width, frame.height});
  }
}

bool SettingsWindow::isKey() const {
  return panel_ && panelHasFocus(*panel_);
}

void SettingsWindow::openSettings(const std::string& mode) {
  pointer_.startLocalObservation();
  if (!state_.recordingShortcut()) {
    shortcuts_.refreshShortcutAvailability();
  }
  // The fan's dismissal and hover timers stop, and a hidden fan picks its screen.
  fan_.cancelDismiss();
  pointer_.cancelHoverTimer();
  fan_.chooseScreenIfHidden();
  // The same mode only brings the window forward; another mode needs a new window, so the old one
  // is closed first.
  if (panel_) {
    if (mode_ == mode) {
      presentSettings();
      return;
    }
    closeSettings();
  }
  // The window to hand the focus back to: when one of ours has it, the one before the fan.
  previousWindow_ = applicationHasFocus() ? fan_.previousApplication() : desktop_.activeWindow();
  mode_ = mode;
  build();
  presentSettings();
}

// The screen is looked up by a point at mid-width, one unit inside the maxY edge: a frame at 100,
// 50 of 800 by 600 is probed at 500, 649. On maxY itself the point could already belong to the
// next screen.
Rect SettingsWindow::visibleFrameFor(const Rect& frame) const {
  return visibleFrameAt(desktop_, {frame.midX(), frame.maxY() - 1}, fan_.activeScreen(), frame);
}

void SettingsWindow::build() {
  const Size size{settings::kWindowWidth, settings::kInitialHeight};
  // Used only when neither the fan nor the desktop names a screen: a rectangle of the window's own
  // size, so that centring still has something to work with.
  Rect visible{0, 0, size.width, size.height};
  if (auto screen = fan_.activeScreen()) {
    visible = screen->visibleFrame;
  } else if (auto main = desktop_.mainScreen()) {
    visible = main->visibleFrame;
  }
  panel_ = std::make_unique<NotePanel>(settings::centeredFrame(size, visible));
  panel_->setShowsInTaskbar(showsInTaskbar_);
  panel_->setKeyboardAccess(true);
  panel_->setTitle(presentation_.label("Settings", "设置"));
  panel_->setOnCloseRequest([this] { closeSettings(); });
  view_ = bridge_.makeWebView("preferences");
  bridge_.attach(*view_, SenderRole::settings);
  panel_->setContent(view_.get());
  clip_ = std::make_unique<PanelCornerClip>(*panel_, settings::kCornerRadius);
  materialLayer_ = std::make_unique<MaterialLayer>(*panel_);
  material_ = std::make_unique<MaterialView>(*materialLayer_, settings::kCornerRadius);
  material_->setAppearance(materialAppearance(state_.appearance()));
  fitMaterial();
  surface_ = std::make_unique<WindowDragSurface>(
      *panel_, WindowDragSurface::Handlers{
                   .zones = [](Size window) { return settings::dragZoneRects(window); },
                   .pressed = [this](Point pointer) { dragPressed(pointer); },
                   .dragged = [this](Point pointer) { dragMoved(pointer); },
                   .released = [this] { dragReleased(); },
               });
  watch_ = std::make_unique<PanelWindowWatch>(
      *panel_, PanelWindowWatch::Handlers{
                   .focusChanged = [this](bool focused) { focusChanged(focused); },
                   .deminiaturized = [this] { presentSettings(); },
               });
}

void SettingsWindow::presentationChanged() {
  if (!panel_) {
    return;
  }
  panel_->setTitle(presentation_.label("Settings", "设置"));
  if (material_) {
    material_->setAppearance(materialAppearance(state_.appearance()));
  }
}

void SettingsWindow::setShowsInTaskbar(bool shows) {
  showsInTaskbar_ = shows;
  if (panel_) {
    panel_->setShowsInTaskbar(shows);
  }
}

void SettingsWindow::presentSettings() {
  if (!panel_) {
    return;
  }
  if (panelIsMiniaturized(*panel_)) {
    deminiaturizePanel(*panel_);
  }
  setPanelKeepAbove(*panel_, true);
  panel_->makeKeyAndOrderFront();
  if (WebView* page = view()) {
    page->makeFirstResponder();
  }
  // openSettings() stopped the fan's dismissal; it is scheduled again now that the window is up.
  fan_.scheduleDismiss();
}

void SettingsWindow::focusChanged(bool focused) {
  if (!panel_) {
    return;
  }
  // Kept on top only while focused, so other windows can cover it once the focus moves to them.
  setPanelKeepAbove(*panel_, focused);
  if (!focused) {
    shortcuts_.finishShortcutRecording(true);
  }
}

void SettingsWindow::stayAbove(const NotePanel& fan) {
  if (panel_ && isKey()) {
    stackPanelAbove(*panel_, fan);
  }
}

void SettingsWindow::closeSettings() {
  if (!panel_) {
    return;
  }
  shortcuts_.finishShortcutRecording(true);
  surface_.reset();
  watch_.reset();
  material_.reset();
  materialLayer_.reset();
  clip_.reset();
  if (view_) {
    bridge_.detach(*view_);
    view_->unregisterMessageHandler();
  }
  panel_->close();
  panel_.reset();
  // Shared because the queued function may have to be copied, which a captured unique_ptr would
  // forbid. The empty function is there only to own the page until a later turn.
  std::shared_ptr<WebView> view(std::move(view_));
  retiring_ = MainQueue::async([view] {});
  mode_.clear();
  // A followed move left pending could otherwise print the position of a window opened next.
  moveDrag_.cancel();
  mouseDown_.reset();
  dragAnchor_.reset();
  dragOrigin_.reset();
  if (previousWindow_) {
    requestActiveWindow(*previousWindow_);
  }
  fan_.scheduleDismiss();
}

void SettingsWindow::moveSettingsWindow() {
  // The page's request may arrive after the button is up again, when there is nothing left to
  // drag.
  if (!panel_ || !mouseDown_ || (desktop_.pressedMouseButtons() & kLeftMouseButton) == 0) {
    return;
  }
  const Point before = panel_->frame().origin();
  if (beginPanelMoveDrag(*panel_, *mouseDown_) && reportsMoves_) {
    followMoveDrag(before, 0);
  }
}

// The window manager holds the pointer until the button goes up, and its last moves reach us
// after that, later still when it is busy: the move has ended once the button is up and the
// window has stood still for a while.
void SettingsWindow::followMoveDrag(Point before, double stillFor) {
  // Each quiet check adds 0.05 s, so about six in a row reach 0.3 s; a pressed button or a change
  // of origin since the last check starts the count at 0 again. The starting point is handed on
  // unchanged, so the line printed at the end spans the whole move.
  constexpr double kInterval = 0.05;
  constexpr double kStill = 0.3;
  moveDrag_ =
      MainQueue::asyncAfter(kInterval, [this, before, stillFor, seen = panel_->frame().origin()] {
        if (!panel_) {
          return;
        }
        const Point now = panel_->frame().origin();
        if ((desktop_.pressedMouseButtons() & kLeftMouseButton) != 0 || now != seen) {
          followMoveDrag(before, 0);
          return;
        }
        const double still = stillFor + kInterval;
        if (still < kStill) {
          followMoveDrag(before, still);
          return;
        }
        std::cout << "CHECK: settings drag " << pointText(before) << " -> " << pointText(now)
                  << std::endl;
      });
}

void SettingsWindow::minimizePreferences() {
  if (panel_) {
    miniaturizePanel(*panel_);
  }
}

void SettingsWindow::resizeSettings(double height) {
  if (!panel_) {
    return;
  }
  const Rect current = panel_->frame();
  if (auto fitted = settings::frameForContentHeight(current, visibleFrameFor(current), height)) {
    panel_->setFrame(*fitted);
    fitMaterial();
  }
}

void SettingsWindow::windowMouseEvent(const LocalEvent& event) {
  // A press in another window leaves the record alone, while a release clears it wherever it
  // happens.
  if (event.kind == EventKind::leftMouseDown && panel_ && event.window == windowIdentity(*panel_)) {
    mouseDown_ = event;
  }
  if (event.kind == EventKind::leftMouseUp) {
    mouseDown_.reset();
  }
}

void SettingsWindow::dragPressed(Point pointer) {
  if (!panel_) {
    return;
  }
  shortcuts_.finishShortcutRecording(true);
  dragAnchor_ = pointer;
  dragOrigin_ = panel_->frame().origin();
}

// Measured from the press, not from the last step: with the origin at 100, 200 and the press at
// 500, 300, a pointer at 530, 290 proposes 130, 190. Clamping one step therefore does not shift
// the following ones.
void SettingsWindow::dragMoved(Point pointer) {
  if (!panel_ || !dragAnchor_ || !dragOrigin_) {
    return;
  }
  const Rect current = panel_->frame();
  const Point proposed{dragOrigin_->x + pointer.x - dragAnchor_->x,
                       dragOrigin_->y + pointer.y - dragAnchor_->y};
  const Rect moved{proposed.x, proposed.y, current.width, current.height};
  // The screen under the pointer sets the limits, so the window can be carried to another screen;
  // when the pointer is on none, the proposed frame decides.
  const auto underPointer = visibleFrameHolding(desktop_, pointer);
  const Point origin = settings::clampDragOrigin(
      proposed, current.size(), underPointer ? *underPointer : visibleFrameFor(moved));
  panel_->setFrame(Rect{origin.x, origin.y, current.width, current.height});
}

void SettingsWindow::dragReleased() {
  if (panel_ && dragOrigin_ && reportsMoves_) {
    std::cout << "CHECK: native settings drag " << pointText(*dragOrigin_) << " -> "
              << pointText(panel_->frame().origin()) << std::endl;
  }
  // Without these, dragMoved() does nothing until the next press.
  dragAnchor_.reset();
  dragOrigin_.reset();
}

}  // namespace brindlet
