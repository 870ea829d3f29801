#pragma once

// The note fan: its panel at the top of a screen, reveal and the four-second peek, collapse
// with the delayed hide, the dismissal timer with its keep-open test, pin, the open shortcut,
// screen changes and sleep.

#include <memory>
#include <optional>

#include "Desktop.h"
#include "FanArming.h"
#include "FanControl.h"
#include "FanRules.h"
#include "FanViews.h"
#include "MainQueue.h"
#include "ShellState.h"

namespace brindlet {

class DropTargetControl;
class MaterialsControl;
class NotePanel;
class PagePush;
class PanelWindowWatch;
class PointerControl;
class SettingsWindowControl;
class TrayControl;
class WebView;

class Fan : public FanControl, public FanArming, public FanViews {
 public:
  // The neighbours hear as the fan opens and closes; only stored here. The status item's menus
  // are set up again as the fan opens, closes and pins when `menusFollowChanges`.
  Fan(Desktop& desktop, ShellState::FanWriter state, bool menusFollowChanges, PagePush& page,
      PointerControl& pointer, TrayControl& tray, DropTargetControl& drops,
      MaterialsControl& materials, SettingsWindowControl& settings);
  Fan(const Fan&) = delete;
  Fan& operator=(const Fan&) = delete;
  ~Fan() override;

  // A hidden, transparent utility panel holding the fan's page, shown by the first reveal.
  void buildPanel(std::unique_ptr<WebView> view);
  NotePanel* panel() const override { return panel_.get(); }
  WebView* view() const override { return view_.get(); }

  // Seconds until the arrival peek ends (negative once it has).
  double peekRemaining() const override;
  // The screen the fan stands on: its own, else the main one, else the first.
  std::optional<Screen> activeScreen() const override;
  std::optional<Screen> screenAtPointer() const;
  // The application that was frontmost before the fan took focus (an X window id).
  std::optional<unsigned long> previousApplication() const override { return previousApplication_; }

  void sizePanel() override;
  void reveal(bool focus, bool peek) override;
  void collapse() override;
  void scheduleDismiss() override;
  // A key went down: the fan stays open until the pointer moves.
  void cancelDismiss() override { dismiss_.cancel(); }
  bool dismissPending() const override { return dismiss_.isPending(); }
  // The panel's hide after a collapse is still to come.
  bool hidePending() const { return hideWork_.isPending(); }
  bool keepOpenAtPointer() override;
  void toggleRailFromShortcut() override;
  void pinNotes() override;
  void startPreview() override;
  void endPreview() override;
  void startComposing() override;
  void endComposing() override;
  void chooseScreenIfHidden() override;
  void screenChanged();
  // screenChanged() on every change of the desktop's screens, from now on (the observer of
  // start-up's last step), until stopFollowingScreenChanges().
  void followScreenChanges();
  void stopFollowingScreenChanges() { screenChanges_.reset(); }
  void willSleep();

  // Edge hover and drop arming show the panel on `screen` without opening the fan (taking the
  // mouse only for a drop), or hide it again.
  void showForArming(const Screen& screen, bool takesMouse) override;
  void hideUnlessExpanded() override;

  // Shut-down: no timer of the fan fires any more.
  void stop();
  // Detaches the page from the panel before either goes.
  void close();

 private:
  void hideAfterCollapse();
  // The panel lost the keyboard focus (another window took it).
  void panelResignedKey();

  Desktop& desktop_;
  const ShellState& state_;
  ShellState::FanWriter write_;
  fan::FanRules rules_;
  const bool menusFollowChanges_;
  PagePush& page_;
  PointerControl& pointer_;
  TrayControl& tray_;
  DropTargetControl& drops_;
  MaterialsControl& materials_;
  SettingsWindowControl& settings_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<WebView> view_;
  std::unique_ptr<PanelWindowWatch> focusWatch_;
  ScheduledWork dismiss_;
  ScheduledWork hideWork_;
  std::optional<unsigned long> previousApplication_;
  Observation screenChanges_;
};

}  // namespace brindlet
