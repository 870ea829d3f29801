#pragma once

// The self-checks as the application's entry hands them to the shell.

#include "SelfCheckRunner.h"

namespace brindlet {

class CommandLineSelfCheck : public SelfCheckRunner {
 public:
  // The status-icon check, else the Dock-menu check, else the end-to-end scenario, whichever
  // first has a folder after its switch; nothing when none has.
  void run(AppDelegate& app) override;
};

}  // namespace brindlet
