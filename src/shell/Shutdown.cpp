#include <filesystem>

#include "AppDelegate.h"
#include "SessionStore.h"
#include "UpdateHandoff.h"

namespace brindlet {
namespace {

void removeQuietly(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// Nothing is saved here: preferences are saved when they change.
void AppDelegate::applicationWillTerminate() {
  preferencesEditing_.stopShortcutRecording();
  fan_.stop();
  clipboard_.stopClipboardIntake();
  floats_.closeAllFloats();
  pointer_.removeEventMonitors();
  bridge_.unregisterMessageHandlers();
  // Releases every global shortcut and the hot-key action before the notes go.
  preferencesEditing_.dropHotKeys();
  // The quit shows at once: the windows and the icon go before anything may wait.
  tray_.close();
  settings_.close();
  fan_.close();
  // Once nothing else runs: the hand-off waits on the main loop for the clipboard manager, a
  // bounded time.
  clipboard_.handOffToClipboardManager();
  if (stores_.notes() != nullptr) {
    stores_.notes()->cleanup();
  }
  const bool cleanRun = !startupFailed_ && fan_.view() != nullptr && bridge_.isReady(*fan_.view());
  if (cleanRun && restoredHandoff_) {
    removeRestoredHandoff(*restoredHandoff_);
  }
  if (testingDataRoot_) {
    removeQuietly(*testingDataRoot_);
  }
  removeObservers();
}

}  // namespace brindlet
