#pragma once

// The desktop's "reduce motion" choice: GTK's gtk-enable-animations setting turned off
// (XSETTINGS or gtk-3.0/settings.ini).

#include <functional>
#include <memory>

namespace brindlet {

// False without a display.
bool reducedMotion();

// Calls onChange (on the main thread) whenever the setting changes; destroying it stops that.
class ReducedMotionObserver {
 public:
  explicit ReducedMotionObserver(std::function<void(bool reduced)> onChange);
  ReducedMotionObserver(const ReducedMotionObserver&) = delete;
  ReducedMotionObserver& operator=(const ReducedMotionObserver&) = delete;
  ~ReducedMotionObserver();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
