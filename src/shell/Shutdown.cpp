#include <filesystem>

#include "AppDelegate.h"
#include "SessionStore.h"

namespace brindlet {
namespace {

void removeQuietly(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// Nothing is saved here: preferences are saved when they change.
void AppDelegate::applicationWillTerminate() {
  stopShortcutRecording();
  pointer.hover.invalidate();
  fan.dismiss.invalidate();
  fan.hideWork.cancel();
  stopClipboardIntake();
  closeAllFloats();
  removeEventMonitors();
  for (auto* view : {fan.web.get(), settings.settingsWeb.get()}) {
    if (view != nullptr) {
      view->unregisterMessageHandler();
    }
  }
  shortcuts.hotkeys.reset();
  if (notes.store) {
    notes.store->cleanup();
  }
  const bool cleanRun =
      !testing.startupFailed && fan.web && bridge.readyViews.contains(fan.web->identity());
  if (cleanRun && notes.restoredHandoff) {
    removeQuietly(*notes.restoredHandoff);
  }
  if (testing.testingDataRoot) {
    removeQuietly(*testing.testingDataRoot);
  }
  removeObservers();
}

void AppDelegate::removeEventMonitors() {
  pointer.globalMonitor.reset();
  pointer.localMonitor.reset();
}

}  // namespace brindlet
