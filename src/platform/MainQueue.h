#pragma once

// Work on the main thread (the GLib main context). Every handle owns its GLib source:
// destroying or cancelling the handle cancels the work, which is how callbacks that must not
// outlive their owner stay safe (keep the handle in the owner).

#include <functional>

typedef struct _GSource GSource;

namespace brindlet {

// A piece of work scheduled once on the main queue. Move-only; the destructor cancels it.
class ScheduledWork {
 public:
  ScheduledWork() = default;
  ScheduledWork(const ScheduledWork&) = delete;
  ScheduledWork& operator=(const ScheduledWork&) = delete;
  ScheduledWork(ScheduledWork&& other) noexcept;
  ScheduledWork& operator=(ScheduledWork&& other) noexcept;
  ~ScheduledWork();

  // Cancels the work if it has not run yet. Safe to call at any time.
  void cancel();
  // True until the work has run or was cancelled.
  bool isPending() const;
  // Lets the work run even after this handle is gone (for work that must hold its target
  // strongly, such as a watchdog).
  void detach();

 private:
  friend class MainQueue;
  explicit ScheduledWork(GSource* source) : source_(source) {}
  GSource* source_ = nullptr;
};

class MainQueue {
 public:
  // Runs fn on the next turn of the main loop.
  [[nodiscard]] static ScheduledWork async(std::function<void()> fn);
  // Runs fn once, `seconds` from now (millisecond resolution; negative counts as 0).
  [[nodiscard]] static ScheduledWork asyncAfter(double seconds, std::function<void()> fn);
  // Seconds of monotonic uptime.
  static double now();
};

// A timer on the main loop: fires once, or every interval while it repeats. Move-only; the
// destructor invalidates it.
class Timer {
 public:
  Timer() = default;
  Timer(double intervalSeconds, bool repeats, std::function<void()> fn);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  ~Timer();

  void invalidate();
  // True while the timer can still fire.
  bool isValid() const;
  double interval() const { return interval_; }

 private:
  GSource* source_ = nullptr;
  double interval_ = 0;
};

}  // namespace brindlet
