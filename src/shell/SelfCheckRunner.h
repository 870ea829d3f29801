#pragma once

// The self-checks sit in a library above the shell: the entry point hands the delegate this
// interface, and the launcher starts a check through it on the shell's door.

#include <string>
#include <vector>

namespace brindlet {

class Desktop;
class ShellDoor;

class SelfCheckRunner {
 public:
  virtual ~SelfCheckRunner() = default;
  // The desktop the shell reads during a run with these command-line words: the system's own,
  // or a check's view of it.
  virtual Desktop& desktopFor(const std::vector<std::string>& /*words*/, Desktop& system) {
    return system;
  }
  // Starts the one check the command line chooses, if any, on the running shell.
  virtual void run(ShellDoor& shell) = 0;
};

}  // namespace brindlet
