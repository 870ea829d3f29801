#pragma once

// What the menus and the desktop entry's actions do: show the notes, open the settings, turn
// image collection on or off, pin the notes, quit; and reopening the application.

#include <optional>
#include <string>
#include <vector>

#include "ControlsMenu.h"
#include "MenuChoices.h"

namespace brindlet {

class Application;
class ApplicationSteps;
class Bridge;
class FanControl;
class PreferencesEditing;
class Presentation;
class SettingsWindowControl;
class ShellState;
class PreferencesStore;
class TrayControl;

class MenuActions : public MenuChoices {
 public:
  // The menus' texts come from `presentation`; `fan`, `tray`, `settings` and `steps` (Quit) are
  // only stored here.
  MenuActions(PreferencesEditing& editing, Bridge& bridge, const PreferencesStore& preferences,
              const ShellState& state, const Presentation& presentation, FanControl& fan,
              TrayControl& tray, SettingsWindowControl& settings, ApplicationSteps& steps);

  void perform(MenuAction action) override;
  void togglePinned();
  void toggleImageIntake();
  void openPreferences();
  void showNotes();

  // The application menu's controls (with Quit on Control+Q) and the taskbar menu (with Show,
  // without Quit); the latter is nothing before the preferences exist.
  std::vector<MenuItem> applicationMenu() const override;
  std::vector<MenuItem> applicationDockMenu() const;
  // The menu the status item offers where the panel opens one on it: every control, Show and
  // Quit included.
  std::vector<MenuItem> statusItemMenu() const override;

  // Another launch of the application: the settings window comes forward, else the notes.
  void applicationShouldHandleReopen();

  // Offers every action of the taskbar menu, and Quit, to later launches and the desktop entry.
  void registerActions(Application& application);

 private:
  bool collectImages() const;

  PreferencesEditing& editing_;
  Bridge& bridge_;
  const PreferencesStore& preferences_;
  const ShellState& state_;
  const Presentation& presentation_;
  FanControl& fan_;
  TrayControl& tray_;
  SettingsWindowControl& settings_;
  ApplicationSteps& steps_;
};

}  // namespace brindlet
