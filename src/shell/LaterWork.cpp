// Operations that later work fills in. Each is called from its place in start-up, shut-down
// or the bridge already, so adding its body is all that is left.

#include "AppDelegate.h"

namespace brindlet {

void AppDelegate::setActivationPolicy(ActivationPolicy policy) {
  activationPolicy = policy;
}
void AppDelegate::applicationShouldHandleReopen() {}
void AppDelegate::restoreUpdateHandoff(const std::filesystem::path&,
                                       const std::optional<std::filesystem::path>&) {}
void AppDelegate::setupMenu() {}
void AppDelegate::writeStartupDiagnostics() {}
void AppDelegate::startupWatchdog() {}
void AppDelegate::seed() {}
void AppDelegate::reveal(bool, bool) {}
void AppDelegate::configureClipboardIntake() {}
void AppDelegate::startPointerObservation() {
  startLocalObservation();
}
void AppDelegate::startLocalObservation() {}
void AppDelegate::resolveShortcutsAtStartup() {}
void AppDelegate::openSettings(const std::string&) {}
void AppDelegate::collectSelectedText() {}
void AppDelegate::toggleRailFromShortcut() {}
void AppDelegate::handleDropHover(bool) {}
void AppDelegate::handleDroppedPayloads(const std::vector<DroppedPayload>&) {}
void AppDelegate::updateStatusIndicator() {}
void AppDelegate::syncFloats() {}
void AppDelegate::closeAllFloats() {}
void AppDelegate::scheduleDismiss() {}
void AppDelegate::willSleep() {}
void AppDelegate::screenChanged() {}
void AppDelegate::launchSelfCheck() {}
void AppDelegate::stopClipboardIntake() {}
void AppDelegate::stopShortcutRecording() {}
// Only what is cached; computing thumbnails arrives with the clipboard intake's encoder.
std::string AppDelegate::preview(const std::filesystem::path& file) {
  const auto cached = notes.previews.find(file);
  return cached != notes.previews.end() ? cached->second : std::string();
}

}  // namespace brindlet
