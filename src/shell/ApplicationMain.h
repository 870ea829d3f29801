#pragma once

// The application's entry: what main() does, in one place, so a benchmark probe starts exactly
// the way users start the application and only adds its observers.

#include <functional>

namespace brindlet {

class Application;
class AppDelegate;

struct EntryObservers {
  // Right after the delegate's finished-launching handler.
  std::function<void(Application&, AppDelegate&)> launched;
  // Right before the delegate's shut-down steps.
  std::function<void(AppDelegate&)> terminating;
};

// Runs the application with these command-line words until it quits; its exit status.
int runApplication(int argc, char** argv, const EntryObservers& observers = {});

}  // namespace brindlet
