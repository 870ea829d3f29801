#pragma once

// The process of the application whose window is active, as the window manager reports it
// (_NET_ACTIVE_WINDOW, then that window's _NET_WM_PID), and whether the selection is its.

#include <memory>
#include <optional>

namespace brindlet {

class PrivateXConnection;

class FrontmostApplication {
 public:
  FrontmostApplication();
  FrontmostApplication(const FrontmostApplication&) = delete;
  FrontmostApplication& operator=(const FrontmostApplication&) = delete;
  ~FrontmostApplication();

  // Nothing when no window is active, the window does not name its process, or there is no
  // X display.
  std::optional<int> processId();
  // Whether the X PRIMARY selection belongs to the frontmost application: its owner window was
  // made by the client of the active window. False without a display or an owner.
  bool ownsPrimarySelection();

 private:
  bool connect();

  std::shared_ptr<PrivateXConnection> connection_;
  std::optional<unsigned long> resourceIdMask_;
};

}  // namespace brindlet
