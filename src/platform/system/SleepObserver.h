#pragma once

// Tells us the system is about to sleep: logind's PrepareForSleep(true) on the system bus.

#include <functional>
#include <memory>

namespace brindlet {

class SleepObserver {
 public:
  enum class Bus { system, session };  // session: for tests, with a stand-in logind

  // Null when the bus cannot be reached: then nothing will ever report sleep, which is no error.
  static std::unique_ptr<SleepObserver> start(std::function<void()> onWillSleep,
                                              Bus bus = Bus::system);
  SleepObserver(const SleepObserver&) = delete;
  SleepObserver& operator=(const SleepObserver&) = delete;
  ~SleepObserver();

 private:
  struct Impl;
  explicit SleepObserver(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
