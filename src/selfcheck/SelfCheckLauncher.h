#pragma once

// Starts the one self-check a testing run asks for once the fan's page is up, and remembers that
// it ran (the start-up watchdog asks).

#include "MainQueue.h"

namespace brindlet {

class AppDelegate;

class SelfCheckLauncher {
 public:
  explicit SelfCheckLauncher(AppDelegate& delegate) : delegate_(delegate) {}
  SelfCheckLauncher(const SelfCheckLauncher&) = delete;
  SelfCheckLauncher& operator=(const SelfCheckLauncher&) = delete;

  // The fan's page reported ready. Only the first report of the run schedules the launcher,
  // 0.8 s later: a page reloaded during a check (its web process restarted) must not start a
  // second check that writes the same report.
  void fanReady();
  bool launchScheduled() const { return scheduled_; }

  // One launcher run: the status-icon check, else the Dock-menu check, else the end-to-end
  // scenario, whichever first has a folder after its switch.
  void launch();

  bool smokeStarted() const { return smokeStarted_; }
  void setSmokeStarted() { smokeStarted_ = true; }

 private:
  AppDelegate& delegate_;
  bool scheduled_ = false;
  bool smokeStarted_ = false;
  ScheduledWork launchWork_;
};

}  // namespace brindlet
