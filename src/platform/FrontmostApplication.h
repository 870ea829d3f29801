#pragma once

// The process of the application whose window is active, as the window manager reports it
// (_NET_ACTIVE_WINDOW, then that window's _NET_WM_PID).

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

 private:
  std::shared_ptr<PrivateXConnection> connection_;
};

}  // namespace brindlet
