#pragma once

// What the fan, the menus and preferences editing ask of the settings window (ShellWindows hands
// each call to it).

#include <string>

#include "EventMonitor.h"

namespace brindlet {

class SettingsWindowControl {
 public:
  virtual ~SettingsWindowControl() = default;
  virtual bool settingsOpen() const = 0;
  virtual void openSettings(const std::string& mode) = 0;
  virtual void presentSettings() = 0;
  virtual void closeSettings() = 0;
  // The settings window, when it exists, and whether it has the keyboard focus.
  virtual WindowIdentity settingsWindow() const = 0;
  virtual bool settingsWindowIsKey() const = 0;
  // The fan's panel came to the front without the focus: the settings window, when it has it,
  // stays above.
  virtual void fanRaisedWithoutFocus() = 0;
};

}  // namespace brindlet
