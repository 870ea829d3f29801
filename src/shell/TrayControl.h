#pragma once

// What the fan, pointer tracking, the state push and the menus ask of the status item, its popup
// and the menus (ShellWindows hands each call to the tray).

#include "Geometry.h"

namespace brindlet {

class TrayControl {
 public:
  virtual ~TrayControl() = default;
  // The status item's action: the popup opens under it, or closes.
  virtual void toggleTray() = 0;
  virtual void closeTray() = 0;
  // A mouse-down outside our windows.
  virtual void closeTrayOnOutsidePress() = 0;
  virtual void updateTrayPointer(Point point) = 0;
  virtual void updateStatusIndicator() = 0;
  // Menus follow the fan outside testing mode.
  virtual void setupMenu() = 0;
};

}  // namespace brindlet
