#pragma once

// The frontmost application and whether its active window fills a screen, read from the window
// manager's properties (_NET_ACTIVE_WINDOW, _NET_WM_PID, _NET_WM_STATE, _NET_FRAME_EXTENTS) on
// our private connection. A window that vanishes while we read it counts as no window.

#include <optional>

#include "Geometry.h"

namespace brindlet {

class PrivateXConnection;

struct ActiveWindow {
  unsigned long window = 0;      // the client's X window
  std::optional<int> processId;  // _NET_WM_PID, when the client sets it
  bool fullScreenState = false;  // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
  std::optional<Rect> frame;     // outer frame (decorations included), global points

  // The frame covers the screen (1 point of tolerance on each side), or the window is marked
  // full-screen and lies on that screen.
  bool coversScreen(const Rect& screenFrame) const;
};

// Nothing when no window is active or the window manager does not say which one is.
std::optional<ActiveWindow> activeWindow(PrivateXConnection& connection);
// The active window's process, if it tells us.
std::optional<int> frontmostProcessId(PrivateXConnection& connection);

}  // namespace brindlet
