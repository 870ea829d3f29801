#pragma once

// The self-checks sit in a library above the shell: the entry point hands the delegate this
// interface, and the launcher starts a check through it.

namespace brindlet {

class AppDelegate;

class SelfCheckRunner {
 public:
  virtual ~SelfCheckRunner() = default;
  // Starts the one check the command line chooses, if any, on the running delegate.
  virtual void run(AppDelegate& app) = 0;
};

}  // namespace brindlet
