/*
 * Turns the first ready report into one delayed run of the check that the delegate's words select.
 * The scheduled closure holds this object's address, so the launcher must still exist when the
 * delay ends.
 */
#include "SelfCheckLauncher.h"

#include "AppDelegate.h"
#include "CheckRun.h"
#include "DockMenuCheck.h"
#include "SelfCheckChoice.h"
#include "SmokeScenario.h"
#include "StatusIconCheck.h"

namespace brindlet {

void SelfCheckLauncher::fanReady() {
  if (scheduled_) {
    return;
  }
  // Set before the delay starts, so a second report within the 0.8 s returns early too.
  scheduled_ = true;
  launchWork_ = MainQueue::asyncAfter(0.8, [this] { launch(); });
}

void SelfCheckLauncher::launch() {
  ++launchRuns_;
  const SelfCheckChoice choice = chooseSelfCheck(delegate_.words());
  switch (choice.kind) {
    case SelfCheckKind::statusIcon:
      checkStatusIcon(delegate_);
      return;
    case SelfCheckKind::dockMenu:
      // Set before the check starts, so the answer is already true while it runs.
      smokeStarted_ = true;
      runCheck(delegate_, checkDockMenu(delegate_, choice.folder));
      return;
    case SelfCheckKind::endToEnd:
      smokeStarted_ = true;
      runCheck(delegate_, smoke(delegate_, choice.folder));
      return;
    case SelfCheckKind::none:
      // A switch without a folder: the run stays up in testing mode.
      smokeStarted_ = true;
      return;
  }
}

}  // namespace brindlet
