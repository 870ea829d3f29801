#pragma once

// The local monitor's events for the windows that want them: pointer tracking hands them on
// (ShellWindows passes each to the concerns that own those windows).

#include "EventMonitor.h"

namespace brindlet {

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // Mouse-downs and -ups in our own windows, for window drags and the popup.
  virtual void windowMouseEvent(const LocalEvent& event) = 0;
  // Shortcut recording takes key events of the settings window first; true: consumed.
  virtual bool recordShortcutEvent(const LocalEvent& event) = 0;
};

}  // namespace brindlet
