#include "Tray.h"

#include <utility>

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
#include "PanelCornerClip.h"
#include "PointerControl.h"
#include "PreferencesStore.h"
#include "Presentation.h"
#include "StatusItem.h"
#include "Stores.h"
#include "TrayGeometry.h"
#include "WebView.h"

namespace brindlet {

Tray::Tray(Bridge& bridge, const Presentation& presentation, Desktop& desktop, ShellState& state,
           const Stores& stores, FanControl& fan, PointerControl& pointer, MenuChoices& menus,
           MainMenuControl& mainMenu)
    : bridge_(bridge),
      presentation_(presentation),
      desktop_(desktop),
      state_(state),
      stores_(stores),
      fan_(fan),
      pointer_(pointer),
      menus_(menus),
      mainMenu_(mainMenu) {}

Tray::~Tray() {
  close();
}

void Tray::close() {
  dropMaterial();
  if (view_) {
    bridge_.detach(*view_);
  }
  if (panel_) {
    panel_->close();
  }
  if (statusItem_) {
    statusItem_->setVisible(false);
  }
}

std::optional<Rect> Tray::popupFrame() const {
  return panel_ ? std::optional<Rect>(panel_->frame()) : std::nullopt;
}

double Tray::clipRadius() const {
  return clip_ ? clip_->radius() : 0;
}

double Tray::materialMaskRadius() const {
  return material_ ? material_->maskRadius() : 0;
}

// The page is transparent: the popover material under it, in the appearance's colours, is
// what its rows are read against.
void Tray::layMaterial() {
  const Rect frame = panel_->frame();
  clip_ = std::make_unique<PanelCornerClip>(*panel_, tray::kCornerRadius);
  materialLayer_ = std::make_unique<MaterialLayer>(*panel_);
  material_ = std::make_unique<MaterialView>(*materialLayer_, tray::kCornerRadius);
  material_->setAppearance(materialAppearance(state_.appearance()));
  material_->setFrame({0, 0, frame.width, frame.height});
}

void Tray::dropMaterial() {
  material_.reset();
  materialLayer_.reset();
  clip_.reset();
}

void Tray::setupMenu() {
  if (!statusItem_) {
    statusItem_ = std::make_unique<StatusItem>();
    statusItem_->setOnClick([this] { statusItemClicked(); });
    statusItem_->setOnMenuChoice([this](const std::string& action) { statusMenuChosen(action); });
  }
  statusItem_->setVisible(true);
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
  const bool collecting =
      stores_.preferences() == nullptr || stores_.preferences()->value().collectImages;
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
  for (const Screen& screen : desktop_.screens()) {
    if (screen.frame.contains({icon.midX(), icon.midY()})) {
      return screen.visibleFrame;
    }
  }
  if (auto screen = fan_.activeScreen()) {
    return screen->visibleFrame;
  }
  if (auto screen = desktop_.mainScreen()) {
    return screen->visibleFrame;
  }
  return icon;
}

void Tray::toggleTray() {
  if (panel_) {
    closeTray();
    return;
  }
  const auto icon = statusItem_ ? statusItem_->frame() : std::nullopt;
  if (!icon) {
    return;
  }
  // The fan's dismissal timer and any arming stop before the popup opens.
  fan_.cancelDismiss();
  pointer_.cancelArming();
  panel_ = std::make_unique<NotePanel>(tray::popupFrame(*icon, visibleFrameFor(*icon)),
                                       PanelLevel::PopupMenu);
  state_.setTrayOpen(true);
  // It takes the keyboard while open, so Escape reaches its page; the window manager gives the
  // focus back when it closes.
  panel_->setKeyboardAccess(true);
  view_ = bridge_.makeWebView("tray");
  bridge_.attach(*view_, SenderRole::popup);
  view_->setOnPointerMoved([this](std::optional<Point> page) {
    if (view_) {
      bridge_.send(pointerMessage(page), view_.get());
    }
  });
  panel_->setContent(view_.get());
  layMaterial();
  panel_->makeKeyAndOrderFront();
}

void Tray::closeTray() {
  if (view_) {
    bridge_.detach(*view_);
    view_->unregisterMessageHandler();
    view_->setOnPointerMoved(nullptr);
  }
  if (!panel_) {
    view_.reset();
    return;
  }
  dropMaterial();
  panel_->orderOut();
  std::shared_ptr<NotePanel> panel(std::move(panel_));
  state_.setTrayOpen(false);
  std::shared_ptr<WebView> view(std::move(view_));
  retiring_ = MainQueue::async([panel, view] {
    panel->setContent(nullptr);
    panel->close();
  });
}

void Tray::closeTrayOnOutsidePress() {
  toggle_.outsidePress(state_.trayOpen(), desktop_.now());
  closeTray();
}

void Tray::statusItemClicked() {
  if (toggle_.click(state_.trayOpen(), desktop_.now()) != tray::ClickStep::none) {
    toggleTray();
  }
}

void Tray::updateTrayPointer(Point point) {
  if (!panel_ || !view_) {
    return;
  }
  const Rect panelFrame = panel_->frame();
  const auto page = fan::toPagePoint(point, panelFrame, contentFrame(panelFrame));
  bridge_.send(pointerMessage(page.inside ? std::optional<Point>(page.point) : std::nullopt),
               view_.get());
}

// A press on the icon is left to the icon, whose release toggles the popup: closing it here
// would have that release open a new one.
void Tray::windowMouseEvent(const LocalEvent& event) {
  if (event.kind != EventKind::leftMouseDown || !panel_ ||
      event.window == windowIdentity(*panel_)) {
    return;
  }
  if (statusItem_ && event.window != nullptr && event.window == statusItem_->window()) {
    return;
  }
  closeTray();
}

}  // namespace brindlet
