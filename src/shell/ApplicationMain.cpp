/*
 * Sets up the process and runs its main loop: thread and painting calls first, then the
 * Application, the delegate that refers to it, the handlers, and last run(), whose result is the
 * exit status.
 */
#include "ApplicationMain.h"

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "RecognitionThreadLimit.h"
#include "RunMode.h"
#include "WebTilePainting.h"
#include "WindowPaintBuffers.h"

namespace brindlet {

int runApplication(int argc, char** argv, SelfCheckRunner& selfChecks,
                   const EntryObservers& observers) {
  // While the process has one thread.
  limitRecognitionThreads();
  paintWebTilesOnProcessor();
  paintWindowsInOurMemory();
  const std::vector<std::string> words(argv, argv + argc);
  Application application;
  const RunMode mode = RunMode::fromArguments(words);
  // Declared after the application so that it is destroyed first, as it keeps a reference to it.
  // The handlers below capture these locals by reference, so run() must be called within this
  // scope.
  AppDelegate delegate(application, words, mode, &selfChecks);
  application.setOnFinishLaunching([&] {
    delegate.applicationDidFinishLaunching();
    if (observers.launched) {
      observers.launched(application, delegate);
    }
  });
  application.setOnReopen([&delegate] { delegate.applicationShouldHandleReopen(); });
  application.setOnWillTerminate([&] {
    if (observers.terminating) {
      observers.terminating(delegate);
    }
    delegate.applicationWillTerminate();
  });
  return application.run(argc, argv, /*unique=*/mode.singleInstance);
}

}  // namespace brindlet
