/*
 * Turns the command-line words into one self-check. Both methods parse the words afresh;
 * desktopFor creates the scenario's desktop and run passes a pointer to it on to smoke, so
 * desktopFor has to come first.
 */
#include "CommandLineSelfCheck.h"

#include "CheckRun.h"
#include "DockMenuCheck.h"
#include "SelfCheckChoice.h"
#include "ShellDoor.h"
#include "SmokeScenario.h"
#include "StatusIconCheck.h"

namespace brindlet {

Desktop& CommandLineSelfCheck::desktopFor(const std::vector<std::string>& words, Desktop& system) {
  if (chooseSelfCheck(words).kind != SelfCheckKind::endToEnd) {
    return system;
  }
  // Owned by this object: the returned reference ends with it, or with a second call that replaces
  // the desktop.
  scenarioDesktop_ = std::make_unique<StandInPointerDesktop>(system);
  return *scenarioDesktop_;
}

void CommandLineSelfCheck::run(ShellDoor& app) {
  const SelfCheckChoice choice = chooseSelfCheck(app.words());
  switch (choice.kind) {
    case SelfCheckKind::statusIcon:
      checkStatusIcon(app);
      return;
    case SelfCheckKind::dockMenu:
      runCheck(app, checkDockMenu(app, choice.folder));
      return;
    case SelfCheckKind::endToEnd:
      runCheck(app, smoke(app, scenarioDesktop_.get(), choice.folder));
      return;
    case SelfCheckKind::none:
      // A switch without a folder: the run stays up in testing mode.
      return;
  }
}

}  // namespace brindlet
