#pragma once

// Work on the main thread (the GLib main context). Every handle owns its main-loop source:
// destroying or cancelling the handle cancels the work, which is how callbacks that must not
// outlive their owner stay safe (keep the handle in the owner).

#include <functional>

namespace brindlet {

// Work scheduled on the main queue, once or repeating. Move-only; the destructor cancels it.
class ScheduledWork {
 public:
  ScheduledWork() = default;
  ScheduledWork(const ScheduledWork&) = delete;
  ScheduledWork& operator=(const ScheduledWork&) = delete;
  ScheduledWork(ScheduledWork&& other) noexcept;
  ScheduledWork& operator=(ScheduledWork&& other) noexcept;
  ~ScheduledWork();

  // Cancels the work if it has not run yet (a repeating one stops). Safe to call at any time,
  // also from inside the work itself.
  void cancel();
  // True until one-shot work has run, or until the work was cancelled.
  bool isPending() const;
  // Lets the work run even after this handle is gone (for work that must hold its target
  // strongly, such as a watchdog).
  void detach();

 private:
  friend class MainQueue;
  struct Source;  // the main loop's own source type, kept out of this header
  explicit ScheduledWork(Source* source) : source_(source) {}
  Source* source_ = nullptr;
};

class MainQueue {
 public:
  // Runs fn on the next turn of the main loop.
  [[nodiscard]] static ScheduledWork async(std::function<void()> fn);
  // Runs fn on a later turn, once the main loop has nothing more urgent (events, redraws).
  [[nodiscard]] static ScheduledWork whenIdle(std::function<void()> fn);
  // Runs fn once, `seconds` from now (millisecond resolution; negative counts as 0).
  [[nodiscard]] static ScheduledWork asyncAfter(double seconds, std::function<void()> fn);
  // Runs fn every `seconds` until the handle is cancelled or destroyed.
  [[nodiscard]] static ScheduledWork every(double seconds, std::function<void()> fn);
  // Seconds of monotonic uptime.
  static double now();
};

}  // namespace brindlet
