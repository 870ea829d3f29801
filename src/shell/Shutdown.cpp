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

void AppDelegate::stopConcerns(ShellConcerns& shell) {
  shell.preferencesEditing.stopShortcutRecording();
  shell.fan.stop();
  shell.clipboard.stopClipboardIntake();
  shell.floats.closeAllFloats();
  shell.pointer.removeEventMonitors();
  bridge_.unregisterMessageHandlers();
  // Releases every global shortcut and the hot-key action before the notes go.
  shell.preferencesEditing.dropHotKeys();
  // The quit shows at once: the windows and the icon go before anything may wait.
  shell.tray.close();
  shell.settings.close();
  shell.fan.close();
  // Once nothing else runs: the hand-off waits on the main loop for the clipboard manager, a
  // bounded time.
  shell.clipboard.handOffToClipboardManager();
  shell.stores->notes().cleanup();
  const bool cleanRun =
      !startupFailed_ && shell.fan.view() != nullptr && bridge_.isReady(*shell.fan.view());
  if (cleanRun && restoredHandoff_) {
    removeRestoredHandoff(*restoredHandoff_);
  }
}

// Nothing is saved here: preferences are saved when they change.
void AppDelegate::applicationWillTerminate() {
  // Start-up ended before the stores opened: only testing mode's folder is left to remove.
  if (shell_) {
    stopConcerns(*shell_);
  }
  if (testingDataRoot_) {
    removeQuietly(*testingDataRoot_);
  }
  removeObservers();
}

}  // namespace brindlet
