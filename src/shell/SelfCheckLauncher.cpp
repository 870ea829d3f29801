/*
 * Turns the first ready report into one delayed launch().
 */
#include "SelfCheckLauncher.h"

namespace brindlet {

void SelfCheckLauncher::fanReady() {
  if (scheduled_) {
    return;
  }
  scheduled_ = true;
  launchWork_ = MainQueue::asyncAfter(0.8, [this] { launch(); });
}

void SelfCheckLauncher::launch() {
  // Set before the run, so a check still going counts as started.
  smokeStarted_ = true;
  if (runner_ != nullptr) {
    runner_->run(shell_);
  }
}

}  // namespace brindlet
