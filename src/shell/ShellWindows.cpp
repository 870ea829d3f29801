/*
 * Forwards each call to the object that owns the window concerned and hands its answer back
 * unchanged, keeping no copy of any window's state. Two calls involve more than one owner:
 * fanRaisedWithoutFocus passes the fan's panel to the settings window, and windowMouseEvent goes
 * to three owners in turn. Because nothing is cached, a read-out shows what the owner reports at
 * the moment of the call, and a returned pointer can be null when the owner has no such window.
 */
#include "ShellWindows.h"

#include "Bridge.h"
#include "CardSurfaces.h"
#include "FanViews.h"
#include "Floats.h"
#include "PreferencesEditing.h"
#include "SettingsWindow.h"
#include "Tray.h"

namespace brindlet {

void ShellWindows::toggleTray() {
  owners_.tray.toggleTray();
}
void ShellWindows::closeTray() {
  owners_.tray.closeTray();
}
void ShellWindows::closeTrayOnOutsidePress() {
  owners_.tray.closeTrayOnOutsidePress();
}
void ShellWindows::updateTrayPointer(Point point) {
  owners_.tray.updateTrayPointer(point);
}
void ShellWindows::updateStatusIndicator() {
  owners_.tray.updateStatusIndicator();
}
void ShellWindows::setupMenu() {
  owners_.tray.setupMenu();
}

bool ShellWindows::settingsOpen() const {
  // Open means that the settings page's view exists; keyboard focus is a separate question,
  // answered by settingsWindowIsKey.
  return owners_.settings.view() != nullptr;
}
void ShellWindows::openSettings(const std::string& mode) {
  owners_.settings.openSettings(mode);
}
void ShellWindows::presentSettings() {
  owners_.settings.presentSettings();
}
void ShellWindows::closeSettings() {
  owners_.settings.closeSettings();
}
WindowIdentity ShellWindows::settingsWindow() const {
  return owners_.settings.window();
}
bool ShellWindows::settingsWindowIsKey() const {
  return owners_.settings.isKey();
}
void ShellWindows::fanRaisedWithoutFocus() {
  // The panel pointer is dereferenced without a test, so call this only while the fan's panel
  // exists, as it does when it has just been raised.
  owners_.settings.stayAbove(*owners_.fan.panel());
}

// The settings window first, then the popup, then the floats.
void ShellWindows::windowMouseEvent(const LocalEvent& event) {
  // No result is looked at between these calls, so one owner cannot keep the event from the next.
  owners_.settings.windowMouseEvent(event);
  owners_.tray.windowMouseEvent(event);
  owners_.floats.windowMouseEvent(event);
}
bool ShellWindows::recordShortcutEvent(const LocalEvent& event) {
  return owners_.preferencesEditing.recordShortcutEvent(event);
}

NotePanel* ShellWindows::fanPanel() const {
  return owners_.fan.panel();
}
WebView* ShellWindows::fanView() const {
  return owners_.fan.view();
}
NotePanel* ShellWindows::trayPanel() const {
  return owners_.tray.panel();
}
WebView* ShellWindows::trayView() const {
  return owners_.tray.view();
}
const StatusItem* ShellWindows::statusItem() const {
  return owners_.tray.statusItem();
}
NotePanel* ShellWindows::settingsPanel() const {
  return owners_.settings.panel();
}
WebView* ShellWindows::settingsView() const {
  return owners_.settings.view();
}
std::optional<Rect> ShellWindows::settingsFrame() const {
  return owners_.settings.frame();
}
std::optional<Rect> ShellWindows::settingsScreenVisibleFrame() const {
  return owners_.settings.screenVisibleFrame();
}
double ShellWindows::settingsClipRadius() const {
  return owners_.settings.clipRadius();
}
double ShellWindows::settingsMaterialMaskRadius() const {
  return owners_.settings.materialMaskRadius();
}
std::size_t ShellWindows::materialViewCount() const {
  return owners_.surfaces.materialViewCount();
}
std::optional<Rect> ShellWindows::materialFrame(const std::string& id) const {
  return owners_.surfaces.materialFrame(id);
}
const FloatSession* ShellWindows::floatSession(const std::string& id) const {
  return owners_.floats.session(id);
}
bool ShellWindows::isReady(const WebView& view) const {
  // Readiness is asked of the bridge, not of a window's owner, so one call serves the view of any
  // window.
  return owners_.bridge.isReady(view);
}

}  // namespace brindlet
