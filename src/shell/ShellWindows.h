#pragma once

// The shell's windows other than the fan, behind one interface: each call goes to the concern
// that owns the window.

#include "WindowsControl.h"

namespace brindlet {

class CardSurfaces;
class Drops;
class Fan;
class Floats;
class PreferencesEditing;
class SettingsWindow;
class Tray;

class ShellWindows : public WindowsControl {
 public:
  struct Owners {
    Fan& fan;
    Tray& tray;
    Drops& drops;
    CardSurfaces& surfaces;
    Floats& floats;
    SettingsWindow& settings;
    PreferencesEditing& preferencesEditing;
  };

  explicit ShellWindows(Owners owners) : owners_(owners) {}

  void closeTray() override;
  void closeTrayOnOutsidePress() override;
  void updateTrayPointer(Point point) override;
  void updateStatusIndicator() override;
  void setupMenu() override;
  void armDropTarget(const Screen& screen) override;
  void disarmDropTarget() override;
  bool receivingDrag() const override;
  void clearMaterials() override;
  void syncFloats() override;
  bool settingsOpen() const override;
  void openSettings(const std::string& mode) override;
  void presentSettings() override;
  WindowIdentity settingsWindow() const override;
  bool settingsWindowIsKey() const override;
  void fanRaisedWithoutFocus() override;
  void windowMouseEvent(const LocalEvent& event) override;
  bool recordShortcutEvent(const LocalEvent& event) override;

 private:
  Owners owners_;
};

}  // namespace brindlet
