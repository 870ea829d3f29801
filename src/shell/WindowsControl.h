#pragma once

// What the fan, pointer tracking and the state push ask of the shell's other windows: the popup
// and menus, the drop target, the card materials, the floating notes and the settings window
// (ShellWindows hands each call to the concern that owns the window).

#include <string>

#include "Desktop.h"
#include "EventMonitor.h"

namespace brindlet {

class WindowsControl {
 public:
  virtual ~WindowsControl() = default;

  // The status item's action: the popup opens under it, or closes.
  virtual void toggleTray() = 0;
  virtual void closeTray() = 0;
  // A mouse-down outside our windows.
  virtual void closeTrayOnOutsidePress() = 0;
  virtual void updateTrayPointer(Point point) = 0;
  virtual void updateStatusIndicator() = 0;
  // Menus follow the fan outside testing mode.
  virtual void setupMenu() = 0;

  virtual void armDropTarget(const Screen& screen) = 0;
  virtual void disarmDropTarget() = 0;
  // A drag is over the drop target or its drop is still being read.
  virtual bool receivingDrag() const = 0;

  // The hidden fan shows no blur.
  virtual void clearMaterials() = 0;
  virtual void syncFloats() = 0;
  // A note torn off into its floating window, and the window closed again.
  virtual void openFloat(const std::string& id) = 0;
  virtual void closeFloat(const std::string& id) = 0;

  virtual bool settingsOpen() const = 0;
  virtual void openSettings(const std::string& mode) = 0;
  virtual void presentSettings() = 0;
  virtual void closeSettings() = 0;
  // The settings window, when it exists, and whether it has the keyboard focus.
  virtual WindowIdentity settingsWindow() const = 0;
  virtual bool settingsWindowIsKey() const = 0;
  // The fan's panel came to the front without the focus: a window of ours that has it stays
  // above.
  virtual void fanRaisedWithoutFocus() = 0;

  // Mouse-downs and -ups in our own windows, for window drags and the popup.
  virtual void windowMouseEvent(const LocalEvent& event) = 0;
  // Shortcut recording takes key events of the settings window first; true: consumed.
  virtual bool recordShortcutEvent(const LocalEvent& event) = 0;
};

}  // namespace brindlet
