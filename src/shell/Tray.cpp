#include "Tray.h"

#include <utility>
#include <vector>

#include "AppearanceMaterial.h"
#include "Bridge.h"
#include "BridgeMessages.h"
#include "FanControl.h"
#include "FanConversions.h"
#include "FanGeometry.h"
#include "MainMenuControl.h"
#include "MaterialView.h"
#include "MenuChoices.h"
#include "NotePanel.h"
#include "PageCatchUp.h"
#include "PanelCornerClip.h"
#include "PointerControl.h"
#include "PreferencesStore.h"
#include "Presentation.h"
#include "StatusItem.h"
#include "TrayGeometry.h"
#include "VisibleFrame.h"
#include "WebView.h"

namespace brindlet {

Tray::Tray(Bridge& bridge, const Presentation& presentation, Desktop& desktop,
           ShellState::TrayWriter state, const PreferencesStore& preferences, FanControl& fan,
           PointerControl& pointer, MenuChoices& menus, MainMenuControl& mainMenu,
           PageCatchUp& catchUp)
    : bridge_(bridge),
      presentation_(presentation),
      desktop_(desktop),
      state_(state.state()),
      write_(state),
      preferences_(preferences),
      fan_(fan),
      pointer_(pointer),
      menus_(menus),
      mainMenu_(mainMenu),
      catchUp_(catchUp) {}

Tray::~Tray() {
  close();
}

void Tray::close() {
  ++openings_;
  opening_ = false;
  waitingFrame_.reset();
  revealDeadline_.cancel();
  keyboardRetry_.cancel();
  if (view_) {
    bridge_.detach(*view_);
    view_->unregisterMessageHandler();
    view_->setOnPointerMoved(nullptr);
  }
  if (panel_) {
    panel_->releaseKeyboard();
    // Off the screen before the window goes: nothing of it may stay drawn while the quit
    // waits on the clipboard manager.
    panel_->orderOut();
  }
  dropMaterial();
  if (panel_) {
    panel_->close();
  }
  if (statusItem_) {
    statusItem_->setVisible(false);
  }
}

std::optional<Rect> Tray::popupFrame() const {
  if (!panel_ || !state_.trayOpen()) {
    return std::nullopt;
  }
  // Still beside the screens while it waits for its first frame, or for the first rows it shows.
  if (waitingFrame_) {
    return *waitingFrame_;
  }
  return opening_ ? openingFrame_ : panel_->frame();
}

double Tray::clipRadius() const {
  return clip_ && state_.trayOpen() ? clip_->radius() : 0;
}

double Tray::materialMaskRadius() const {
  return material_ && state_.trayOpen() ? material_->maskRadius() : 0;
}

// The page is transparent: the popover material under it, in the appearance's colours, is
// what its rows are read against.
void Tray::layMaterial() {
  clip_ = std::make_unique<PanelCornerClip>(*panel_, tray::kCornerRadius);
  materialLayer_ = std::make_unique<MaterialLayer>(*panel_);
  material_ = std::make_unique<MaterialView>(*materialLayer_, tray::kCornerRadius);
}

void Tray::dropMaterial() {
  material_.reset();
  materialLayer_.reset();
  clip_.reset();
}

// Beside every screen of the moment: screens come and go while the popup is closed.
Rect Tray::unseenFrame() const {
  std::vector<Rect> screenFrames;
  for (const Screen& screen : desktop_.screens()) {
    screenFrames.push_back(screen.frame);
  }
  return tray::unseenFrame(screenFrames);
}

// One popup for the whole run, its page in the fan's web process: an opening only shows it.
void Tray::makePopup() {
  if (panel_) {
    return;
  }
  const WebView* fanView = nullptr;
  for (WebView* view : bridge_.allViews()) {
    if (bridge_.senderRole(*view) == SenderRole::fan) {
      fanView = view;
    }
  }
  const Rect unseen = unseenFrame();
  panel_ = std::make_unique<NotePanel>(unseen, PanelLevel::PopupMenu);
  panel_->setKeyboardAccess(true);
  view_ = bridge_.makeWebView("tray", fanView);
  // Not ready while closed: the bridge sends it nothing.
  view_->setOnPointerMoved([this](std::optional<Point> page) {
    if (view_) {
      bridge_.send(pointerMessage(page), view_.get());
    }
  });
  panel_->setContent(view_.get());
  layMaterial();
  // Laid out now, so that the frame drawn beside the screens has it under the rows.
  material_->setAppearance(materialAppearance(state_.appearance()));
  material_->setFrame({0, 0, tray::kPopupSize.width, tray::kPopupSize.height});
  // Mapped once, for good, beside the screens: a web view that is unmapped drops its drawing, and
  // the next mapping would show the bare material until the page draws again. An opening only
  // moves it into place, its last frame already drawn. Out of the window manager's hands, which
  // would pull it back onto a screen (so it holds the keyboard itself while open); concealed
  // while closed, for what a compositor shows wherever a window stands (a pager, a mirror).
  panel_->setUnmanaged(true);
  panel_->setConcealed(true);
  panel_->orderFrontRegardless();
  panel_->setFrame(unseen);
  // Two rounds: the page's first frame reaches the window a moment after the page has drawn it,
  // and without a compositor the window shows what it holds as soon as it is moved into place.
  view_->whenLoaded([this] {
    view_->afterNextPaint([this] { view_->afterNextPaint([this] { firstFrameDrawn(); }); });
  });
}

void Tray::firstFrameDrawn() {
  if (firstFrameDrawn_) {
    return;
  }
  firstFrameDrawn_ = true;
  if (waitingFrame_) {
    showAt(*std::exchange(waitingFrame_, std::nullopt), openings_);
  }
}

void Tray::setupMenu() {
  if (!statusItem_) {
    statusItem_ = std::make_unique<StatusItem>();
    statusItem_->setOnClick([this] { statusItemClicked(); });
    statusItem_->setOnMenuChoice([this](const std::string& action) { statusMenuChosen(action); });
  }
  statusItem_->setVisible(true);
  makePopup();
  statusItem_->setToolTip("Orvenna · Kestrap");
  statusItem_->setAccessibleName("Orvenna Kestrap");
  updateStatusIndicator();
  mainMenu_.rebuild();
}

void Tray::updateStatusIndicator() {
  if (!statusItem_) {
    return;
  }
  const bool pinned = state_.pinned();
  const bool collecting = preferences_.value().collectImages;
  statusItem_->setSymbol(pinned, collecting ? 1.0 : 0.45);
  statusItem_->setAccessibleValue(pinned ? presentation_.label("Pin notes", "固定便签") : "");
  updateStatusMenu();
}

// Runs with every state push, so the texts and check marks hosts show are always current; the
// item passes on only what changed.
void Tray::updateStatusMenu() {
  std::vector<StatusMenuItem> rows;
  for (const MenuItem& item : menus_.statusItemMenu()) {
    rows.push_back({item.title, applicationActionName(item.action),
                    item.hasCheckMark() ? std::optional<bool>(item.checked) : std::nullopt});
  }
  statusItem_->setMenu(std::move(rows));
}

void Tray::statusMenuChosen(const std::string& action) {
  for (const MenuItem& item : menus_.statusItemMenu()) {
    if (!item.isSeparator() && applicationActionName(item.action) == action) {
      menus_.perform(item.action);
      return;
    }
  }
}

Rect Tray::visibleFrameFor(const Rect& icon) const {
  return visibleFrameAt(desktop_, {icon.midX(), icon.midY()}, fan_.activeScreen(), icon);
}

void Tray::toggleTray() {
  if (state_.trayOpen()) {
    closeTray();
    return;
  }
  const auto icon = statusItem_ ? statusItem_->frame() : std::nullopt;
  if (!icon) {
    return;
  }
  makePopup();
  if (!panel_) {
    return;
  }
  // The fan's dismissal timer and any arming stop before the popup opens.
  fan_.cancelDismiss();
  pointer_.cancelArming();
  const Rect frame = tray::popupFrame(*icon, visibleFrameFor(*icon));
  material_->setAppearance(materialAppearance(state_.appearance()));
  material_->setFrame({0, 0, frame.width, frame.height});
  write_.setTrayOpen(true);
  bridge_.attach(*view_, SenderRole::popup);
  opening_ = true;
  const std::uint64_t opening = ++openings_;
  revealDeadline_ = MainQueue::asyncAfter(
      firstFrameDrawn_ ? tray::kMostPaintWait : tray::kMostFirstPaintWait, [this] { reveal(); });
  if (!firstFrameDrawn_) {
    // Shown once its first frame is drawn: until then it would show the bare material.
    waitingFrame_ = frame;
    return;
  }
  showAt(frame, opening);
}

void Tray::showAt(Rect frame, std::uint64_t opening) {
  waitingFrame_.reset();
  openingFrame_ = frame;
  // Still concealed where a compositor runs, until the page has drawn what the opening sends it;
  // without one it shows its last frame at once, its rows already drawn. The first opening's last
  // frame is the page as it loaded, before it heard the state: that one waits beside the screens.
  panel_->setConcealed(true);
  if (shownBefore_) {
    panel_->setFrame(frame);
    panel_->orderFrontRegardless();
  }
  view_->whenLoaded([this, opening] {
    if (opening == openings_) {
      catchUpAndReveal();
    }
  });
}

// The page learns everything a newly ready page would, then shows once it has drawn it.
void Tray::catchUpAndReveal() {
  if (!state_.trayOpen() || !view_) {
    return;
  }
  bridge_.markReady(*view_);
  catchUp_.catchUp(*view_, SenderRole::popup);
  if (!opening_ || waitingFrame_) {
    return;
  }
  const std::uint64_t opening = openings_;
  view_->afterNextPaint([this, opening] {
    if (opening == openings_) {
      reveal();
    }
  });
}

void Tray::popupPageReady() {
  catchUpAndReveal();
}

void Tray::reveal() {
  if (!opening_ || !panel_) {
    return;
  }
  opening_ = false;
  revealDeadline_.cancel();
  if (waitingFrame_) {
    // The first frame never came: the popup shows all the same, and later openings no longer
    // wait for that frame.
    firstFrameDrawn_ = true;
    openingFrame_ = *std::exchange(waitingFrame_, std::nullopt);
  }
  panel_->setFrame(openingFrame_);
  panel_->setConcealed(false);
  panel_->orderFrontRegardless();
  shownBefore_ = true;
  takeKeyboard();
}

// So Escape and the arrow keys reach its page. While another program holds the keyboard the
// popup still opens, for the mouse drives it as well, and takes the keyboard once it is free.
void Tray::takeKeyboard() {
  keyboardRetry_.cancel();
  if (panel_->grabKeyboard()) {
    return;
  }
  keyboardRetry_ = MainQueue::every(tray::kKeyboardRetrySeconds, [this] {
    if (!state_.trayOpen() || panel_->grabKeyboard()) {
      keyboardRetry_.cancel();
    }
  });
}

void Tray::closeTray() {
  if (!state_.trayOpen()) {
    return;
  }
  ++openings_;
  opening_ = false;
  revealDeadline_.cancel();
  // Kept for the next opening; until then its page is sent nothing and heard no more. It is
  // told first, so that the next opening shows no row the keys chose in this one.
  bridge_.send(popupClosedMessage(), view_.get());
  bridge_.detach(*view_);
  waitingFrame_.reset();
  keyboardRetry_.cancel();
  panel_->releaseKeyboard();
  // Back beside the screens, still mapped: its page keeps its last frame for the next opening.
  panel_->setConcealed(true);
  panel_->setFrame(unseenFrame());
  write_.setTrayOpen(false);
}

void Tray::closeTrayOnOutsidePress() {
  toggle_.outsidePress(state_.trayOpen(), desktop_.now());
  closeTray();
}

// Only the last moment of an opening, its rows drawing, takes further clicks for its own: a click
// while the popup still waits for its first frame (seconds, right after start-up) closes it.
void Tray::statusItemClicked() {
  const bool drawing = opening_ && !waitingFrame_;
  if (toggle_.click(state_.trayOpen(), drawing, desktop_.now()) != tray::ClickStep::none) {
    toggleTray();
  }
}

void Tray::updateTrayPointer(Point point) {
  const std::optional<Rect> frame = popupFrame();
  if (!frame || !view_) {
    return;
  }
  const Rect panelFrame = *frame;
  const auto page = fan::toPagePoint(point, panelFrame, contentFrame(panelFrame));
  bridge_.send(pointerMessage(page.inside ? std::optional<Point>(page.point) : std::nullopt),
               view_.get());
}

// A press on the icon is left to the icon, whose release toggles the popup: closing it here
// would have that release open a new one.
void Tray::windowMouseEvent(const LocalEvent& event) {
  if (event.kind != EventKind::leftMouseDown || !state_.trayOpen() ||
      event.window == windowIdentity(*panel_)) {
    return;
  }
  if (statusItem_ && event.window != nullptr && event.window == statusItem_->window()) {
    return;
  }
  closeTray();
}

}  // namespace brindlet
