#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "SingleThreadedRecognition.h"

int main(int argc, char** argv) {
  // Before any thread starts: the recognition engine reads its thread limit once.
  brindlet::ensureSingleThreadedRecognition(argc, argv);
  const std::vector<std::string> words(argv, argv + argc);
  brindlet::Application application;
  brindlet::AppDelegate delegate(application, words);
  application.setOnFinishLaunching([&delegate] { delegate.applicationDidFinishLaunching(); });
  application.setOnReopen([&delegate] { delegate.applicationShouldHandleReopen(); });
  application.setOnWillTerminate([&delegate] { delegate.applicationWillTerminate(); });
  return application.run(argc, argv, /*unique=*/!delegate.isTesting());
}
