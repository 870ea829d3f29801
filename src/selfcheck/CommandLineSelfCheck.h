#pragma once

// The self-checks as the application's entry hands them to the shell.

#include <memory>

#include "SelfCheckRunner.h"
#include "StandInPointerDesktop.h"

namespace brindlet {

class CommandLineSelfCheck : public SelfCheckRunner {
 public:
  // The status-icon check, else the Dock-menu check, else the end-to-end scenario, whichever
  // first has a folder after its switch; nothing when none has.
  void run(ShellDoor& app) override;
  // The scenario sees the desktop with a pointer it places itself.
  Desktop& desktopFor(const std::vector<std::string>& words, Desktop& system) override;

 private:
  std::unique_ptr<StandInPointerDesktop> scenarioDesktop_;
};

}  // namespace brindlet
