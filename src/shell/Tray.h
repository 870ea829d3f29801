#pragma once

// The status item, its popup page and the menus.

#include <cstdint>
#include <memory>
#include <optional>

#include "Desktop.h"
#include "EventMonitor.h"
#include "Geometry.h"
#include "MainQueue.h"
#include "PopupToggle.h"
#include "ShellState.h"

namespace brindlet {

class Bridge;
class FanControl;
class MainMenuControl;
class MaterialLayer;
class MaterialView;
class MenuChoices;
class NotePanel;
class PageCatchUp;
class PanelCornerClip;
class PointerControl;
class Presentation;
class StatusItem;
class PreferencesStore;
class WebView;

class Tray {
 public:
  // The neighbours are only stored here: `menus` gives the rows of the status item's own menu
  // and performs a chosen row; `mainMenu` is rebuilt as the last step of setupMenu(); the popup's
  // page is sent what a newly ready page is sent (`catchUp`) at each opening.
  Tray(Bridge& bridge, const Presentation& presentation, Desktop& desktop,
       ShellState::TrayWriter state, const PreferencesStore& preferences, FanControl& fan,
       PointerControl& pointer, MenuChoices& menus, MainMenuControl& mainMenu,
       PageCatchUp& catchUp);
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  ~Tray();

  // The popup's page and window: made once, with the status item, and kept while closed.
  WebView* view() const { return view_.get(); }
  NotePanel* panel() const { return panel_.get(); }
  // The popup's page posted "ready" (its first load, or a reload after a crash).
  void popupPageReady();
  // Whether the popup is open but not on the screen yet: its page is drawing its rows.
  bool isOpening() const { return opening_; }
  // The popup's frame while it is open.
  std::optional<Rect> popupFrame() const;
  // The radius the popup's page is cut to, and that of the material under it (0 while closed).
  double clipRadius() const;
  double materialMaskRadius() const;
  // Null before the first setupMenu().
  const StatusItem* statusItem() const { return statusItem_.get(); }

  void toggleTray();
  void closeTray();
  // A mouse-down outside our windows closes the popup. When it fell on our item in another
  // program's panel, the item's click comes after it and leaves the popup closed.
  void closeTrayOnOutsidePress();
  void updateStatusIndicator();
  void setupMenu();
  // The popup learns where the pointer is over it (null when outside). Not throttled: the
  // popup is small and short-lived.
  void updateTrayPointer(Point point);
  // A mouse-down in another of our windows closes the popup.
  void windowMouseEvent(const LocalEvent& event);
  // Takes the popup and the status icon off the screen, for good (at quit).
  void close();

 private:
  Rect visibleFrameFor(const Rect& icon) const;
  Rect unseenFrame() const;
  void makePopup();
  void firstFrameDrawn();
  void showAt(Rect frame, std::uint64_t opening);
  void catchUpAndReveal();
  void reveal();
  void takeKeyboard();
  void layMaterial();
  void dropMaterial();
  void statusItemClicked();
  void statusMenuChosen(const std::string& action);
  void updateStatusMenu();

  Bridge& bridge_;
  const Presentation& presentation_;
  Desktop& desktop_;
  const ShellState& state_;
  ShellState::TrayWriter write_;
  const PreferencesStore& preferences_;
  FanControl& fan_;
  PointerControl& pointer_;
  MenuChoices& menus_;
  MainMenuControl& mainMenu_;
  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<WebView> view_;
  std::unique_ptr<PanelCornerClip> clip_;
  std::unique_ptr<MaterialLayer> materialLayer_;
  std::unique_ptr<MaterialView> material_;
  PageCatchUp& catchUp_;
  // Between an opening and the first paint of the rows; the deadline shows a page that never
  // paints all the same.
  bool opening_ = false;
  // The popup draws its first frame (its page's load, its drawing surfaces) beside every
  // screen. An opening that comes before it waits there, for the frame it will open at.
  bool firstFrameDrawn_ = false;
  // Whether the popup has shown its rows once: the frame it keeps while closed is then one an
  // opening left, drawn with the state.
  bool shownBefore_ = false;
  std::optional<Rect> waitingFrame_;
  // Where the opening puts the popup: placed there again as it shows, wherever the window
  // manager put the window it mapped.
  Rect openingFrame_;
  ScheduledWork revealDeadline_;
  // Asks again for the keyboard that another program held when the popup opened.
  ScheduledWork keyboardRetry_;
  // Each opening and closing counts: a page's late answer for an earlier opening is ignored.
  std::uint64_t openings_ = 0;
  tray::PopupToggle toggle_;
};

}  // namespace brindlet
