#include "ShellWindows.h"

#include "CardSurfaces.h"
#include "Drops.h"
#include "Fan.h"
#include "Floats.h"
#include "PreferencesEditing.h"
#include "SettingsWindow.h"
#include "Tray.h"

namespace brindlet {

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

void ShellWindows::armDropTarget(const Screen& screen) {
  owners_.drops.armDropTarget(screen);
}
void ShellWindows::disarmDropTarget() {
  owners_.drops.disarmDropTarget();
}
bool ShellWindows::receivingDrag() const {
  return owners_.drops.receivingDrag();
}

void ShellWindows::clearMaterials() {
  owners_.surfaces.clearMaterials();
}
void ShellWindows::syncFloats() {
  owners_.floats.syncFloats();
}

bool ShellWindows::settingsOpen() const {
  return owners_.settings.view() != nullptr;
}
void ShellWindows::openSettings(const std::string& mode) {
  owners_.settings.openSettings(mode);
}
void ShellWindows::presentSettings() {
  owners_.settings.presentSettings();
}
WindowIdentity ShellWindows::settingsWindow() const {
  return owners_.settings.window();
}
bool ShellWindows::settingsWindowIsKey() const {
  return owners_.settings.isKey();
}
void ShellWindows::fanRaisedWithoutFocus() {
  owners_.settings.stayAbove(*owners_.fan.panel());
}

// The settings window first, then the popup, then the floats.
void ShellWindows::windowMouseEvent(const LocalEvent& event) {
  owners_.settings.windowMouseEvent(event);
  owners_.tray.windowMouseEvent(event);
  owners_.floats.windowMouseEvent(event);
}
bool ShellWindows::recordShortcutEvent(const LocalEvent& event) {
  return owners_.preferencesEditing.recordShortcutEvent(event);
}

}  // namespace brindlet
