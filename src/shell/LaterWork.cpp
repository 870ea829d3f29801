// Operations that later work fills in. Each is called from its place in start-up, shut-down
// or the bridge already, so adding its body is all that is left.

#include "AppDelegate.h"
#include "MessageAcceptance.h"

namespace brindlet {

// Only records the policy in the member; nothing is passed on to the window system from here.
void AppDelegate::setActivationPolicy(ActivationPolicy policy) {
  activationPolicy = policy;
}
void AppDelegate::applicationShouldHandleReopen() {}
// Both paths are left unnamed because the body reads neither, and the second may be absent.
void AppDelegate::restoreUpdateHandoff(const std::filesystem::path&,
                                       const std::optional<std::filesystem::path>&) {}
void AppDelegate::setupMenu() {}
void AppDelegate::writeStartupDiagnostics() {}
void AppDelegate::startupWatchdog() {}
void AppDelegate::seed() {}
void AppDelegate::configureClipboardIntake() {}
void AppDelegate::resolveShortcutsAtStartup() {}
void AppDelegate::openSettings(const std::string&) {}
void AppDelegate::collectSelectedText() {}
void AppDelegate::handleDropHover(bool) {}
void AppDelegate::handleDroppedPayloads(const std::vector<DroppedPayload>&) {}
void AppDelegate::updateStatusIndicator() {}
void AppDelegate::syncFloats() {}
void AppDelegate::closeAllFloats() {}
void AppDelegate::sendFloatNote(const std::string&) {}
// Gives null for every session, so a caller must test the pointer before using it.
WebView* AppDelegate::floatView(const FloatSession&) const {
  return nullptr;
}
void AppDelegate::launchSelfCheck() {}
void AppDelegate::stopClipboardIntake() {}
void AppDelegate::stopShortcutRecording() {}
void AppDelegate::armDropTarget(const Screen&) {}
void AppDelegate::disarmDropTarget() {}
void AppDelegate::closeTray() {}
// No session is created for the id, and nothing is thrown for an unknown one.
void AppDelegate::openFloat(const std::string&) {}
void AppDelegate::closeFloat(const std::string&) {}
void AppDelegate::moveFloat(const std::string&) {}
void AppDelegate::resizeFloat(const std::string&, double) {}
void AppDelegate::setFloatOpacity(const std::string&, double) {}
// Neither the note nor the view is touched, so a null view is accepted here.
void AppDelegate::loadFullPreview(const InboxItem&, WebView*) {}
void AppDelegate::copy(const InboxItem&) {}
void AppDelegate::copyText(const std::string&) {}
void AppDelegate::beginDrag(const InboxItem&) {}
void AppDelegate::beginTextDrag(const std::string&) {}
void AppDelegate::recognizeText(const InboxItem&, WebView*) {}
void AppDelegate::checkUpdates(WebView*) {}
void AppDelegate::openExternalURL(const std::string&) {}
void AppDelegate::pinSelection(const std::string&) {}
// Keeps no copy of the preferences or the shortcut; the caller's objects stay as they were.
void AppDelegate::savePreferences(const AppPreferences&, EditingShortcut) {}
void AppDelegate::beginShortcutRecording(WebView*) {}
void AppDelegate::finishShortcutRecording(bool) {}
// The answer is false for every event, and no event is kept, so recording never advances through
// this call.
bool AppDelegate::recordShortcutEvent(const LocalEvent&) {
  return false;
}
void AppDelegate::minimizePreferences() {}
void AppDelegate::resizeSettings(double) {}
void AppDelegate::moveSettingsWindow() {}
void AppDelegate::closeSettings() {}

}  // namespace brindlet
