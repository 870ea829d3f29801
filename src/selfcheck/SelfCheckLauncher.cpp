#include "SelfCheckLauncher.h"

#include "AppDelegate.h"
#include "CheckRun.h"
#include "DockMenuCheck.h"
#include "SelfCheckChoice.h"
#include "StatusIconCheck.h"

namespace brindlet {

void SelfCheckLauncher::fanReady() {
  if (scheduled_) {
    return;
  }
  scheduled_ = true;
  launchWork_ = MainQueue::asyncAfter(0.8, [this] { launch(); });
}

void SelfCheckLauncher::launch() {
  const SelfCheckChoice choice = chooseSelfCheck(delegate_.words());
  switch (choice.kind) {
    case SelfCheckKind::statusIcon:
      checkStatusIcon(delegate_);
      return;
    case SelfCheckKind::dockMenu:
      smokeStarted_ = true;
      runCheck(delegate_, checkDockMenu(delegate_, choice.folder));
      return;
    case SelfCheckKind::endToEnd:
    case SelfCheckKind::none:
      // The end-to-end scenario is not part of this build: the run stays up in testing mode.
      smokeStarted_ = true;
      return;
  }
}

}  // namespace brindlet
