#pragma once

// Starts the one self-check a testing run asks for once the fan's page is up, and remembers that
// it ran (the start-up watchdog asks).

#include "MainQueue.h"
#include "SelfCheckRunner.h"

namespace brindlet {

class SelfCheckLauncher {
 public:
  // Without a runner a launcher run starts no check (a delegate made in a test).
  SelfCheckLauncher(ShellDoor& shell, SelfCheckRunner* runner) : shell_(shell), runner_(runner) {}
  SelfCheckLauncher(const SelfCheckLauncher&) = delete;
  SelfCheckLauncher& operator=(const SelfCheckLauncher&) = delete;

  // The fan's page reported ready. Only the first report of the run schedules the launcher,
  // 0.8 s later: a page reloaded during a check (its web process restarted) must not start a
  // second check that writes the same report.
  void fanReady();

  // One launcher run: the self-checks count as started, whether or not a check starts.
  void launch();

  bool smokeStarted() const { return smokeStarted_; }

 private:
  ShellDoor& shell_;
  SelfCheckRunner* runner_;
  bool scheduled_ = false;
  bool smokeStarted_ = false;
  ScheduledWork launchWork_;
};

}  // namespace brindlet
