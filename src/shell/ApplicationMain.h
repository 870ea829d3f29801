#pragma once

// The application's entry: what main() does, in one place, so a benchmark probe starts exactly
// the way users start the application and only adds its observers.

#include <functional>

namespace brindlet {

class Application;
class AppDelegate;
class SelfCheckRunner;

struct EntryObservers {
  // Right after the delegate's finished-launching handler.
  std::function<void(Application&, AppDelegate&)> launched;
  // Right before the delegate's shut-down steps.
  std::function<void(AppDelegate&)> terminating;
};

// Runs the application with these command-line words until it quits; its exit status. A testing
// run starts its self-check through `selfChecks`.
int runApplication(int argc, char** argv, SelfCheckRunner& selfChecks,
                   const EntryObservers& observers = {});

}  // namespace brindlet
