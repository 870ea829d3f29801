#pragma once

// The settings window and its page: opening, bringing forward, fitting its height to the page,
// dragging by its edges, minimising, and giving the focus back when it closes.

#include <memory>
#include <optional>
#include <string>

#include "Desktop.h"
#include "EventMonitor.h"
#include "Geometry.h"
#include "MainQueue.h"

namespace brindlet {

class Bridge;
class FanControl;
class MaterialLayer;
class MaterialView;
class NotePanel;
class PanelCornerClip;
class PanelWindowWatch;
class PointerControl;
class ShortcutEditing;
class Presentation;
class ShellState;
class WebView;
class WindowDragSurface;

class SettingsWindow {
 public:
  // `fan`, `pointer` and `shortcuts` are only stored here.
  SettingsWindow(Bridge& bridge, Desktop& desktop, const Presentation& presentation,
                 const ShellState& state, bool reportsMoves, FanControl& fan,
                 PointerControl& pointer, ShortcutEditing& shortcuts);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;
  ~SettingsWindow();

  WebView* view() const { return view_.get(); }
  // The window's panel; null while there is none.
  NotePanel* panel() const { return panel_.get(); }
  const std::string& mode() const { return mode_; }
  // The window's frame; nothing while there is none.
  std::optional<Rect> frame() const;
  // The visible frame of the screen the window is on (the fan's screen when it is on none);
  // nothing while there is no window.
  std::optional<Rect> screenVisibleFrame() const;
  // The window, for events; null while there is none.
  WindowIdentity window() const;
  // The radius its page is cut to, and that of the material under the page (0 without).
  double clipRadius() const;
  double materialMaskRadius() const;
  // Whether the window has the keyboard focus.
  bool isKey() const;
  // The window that had the focus when the settings opened.
  std::optional<unsigned long> previousWindow() const { return previousWindow_; }

  void openSettings(const std::string& mode);
  void presentSettings();
  // The locale or the appearance changed: the window's title and material follow at once.
  void presentationChanged();
  // Whether the window shows in the taskbar (the activation policy).
  void setShowsInTaskbar(bool shows);
  void closeSettings();
  // "moveWindow": while the left button is still down, the window manager moves the window
  // from the recorded mouse-down. With `reportsMoves`, both origins are printed once the move
  // ends.
  void moveSettingsWindow();
  void minimizePreferences();
  void resizeSettings(double height);
  // Remembers a mouse-down in the settings window for a window drag; a mouse-up forgets it.
  void windowMouseEvent(const LocalEvent& event);
  // While it has the focus the window stands one level above the fan: the fan coming to the
  // front does not cover it.
  void stayAbove(const NotePanel& fan);
  void close();

 private:
  void build();
  void focusChanged(bool focused);
  void dragPressed(Point pointer);
  void dragMoved(Point pointer);
  void dragReleased();
  // Waits for the window manager's move to end (the button up, the window still), then prints
  // both origins.
  void followMoveDrag(Point before, double stillFor);
  Rect visibleFrameFor(const Rect& frame) const;
  void fitMaterial();

  Bridge& bridge_;
  Desktop& desktop_;
  const Presentation& presentation_;
  const ShellState& state_;
  const bool reportsMoves_;
  bool showsInTaskbar_ = false;
  FanControl& fan_;
  PointerControl& pointer_;
  ShortcutEditing& shortcuts_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<WebView> view_;
  std::unique_ptr<WindowDragSurface> surface_;
  std::unique_ptr<PanelCornerClip> clip_;
  std::unique_ptr<MaterialLayer> materialLayer_;
  std::unique_ptr<MaterialView> material_;
  std::unique_ptr<PanelWindowWatch> watch_;
  std::string mode_;
  std::optional<LocalEvent> mouseDown_;
  std::optional<unsigned long> previousWindow_;
  // A drag by the edges: the pointer and the window origin at the press.
  std::optional<Point> dragAnchor_;
  std::optional<Point> dragOrigin_;
  // The window manager's move in progress, followed when moves are reported.
  ScheduledWork moveDrag_;
  // A closed page goes once the event that closed it is over (it may be its own "close").
  ScheduledWork retiring_;
};

}  // namespace brindlet
