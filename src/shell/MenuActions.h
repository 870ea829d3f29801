#pragma once

// What the menus and the desktop entry's actions do: show the notes, open the settings, turn
// image collection on or off, pin the notes, quit; and reopening the application.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ControlsMenu.h"

namespace brindlet {

class Application;
class Bridge;
class FanControl;
class PreferencesEditing;
class ShellState;
class Stores;
class WindowsControl;

class MenuActions {
 public:
  struct Neighbours {
    FanControl* fan = nullptr;
    WindowsControl* windows = nullptr;
    std::function<void()> quit;
    MenuLabel label;
  };

  MenuActions(PreferencesEditing& editing, Bridge& bridge, const Stores& stores,
              const ShellState& state);
  void setNeighbours(Neighbours neighbours) { neighbours_ = std::move(neighbours); }

  void perform(MenuAction action);
  void togglePinned();
  void toggleImageIntake();
  void openPreferences();
  void showNotes();

  // The application menu's controls (with Quit on Control+Q) and the taskbar menu (with Show,
  // without Quit); the latter is nothing before the preferences exist.
  std::vector<MenuItem> applicationMenu() const;
  std::optional<std::vector<MenuItem>> applicationDockMenu() const;
  // The menu the status item offers where the panel opens one on it: every control, Show and
  // Quit included.
  std::vector<MenuItem> statusItemMenu() const;

  // Another launch of the application: the settings window comes forward, else the notes.
  void applicationShouldHandleReopen();

  // Offers every action of the taskbar menu, and Quit, to later launches and the desktop entry.
  void registerActions(Application& application);

 private:
  bool collectImages() const;

  PreferencesEditing& editing_;
  Bridge& bridge_;
  const Stores& stores_;
  const ShellState& state_;
  Neighbours neighbours_;
};

}  // namespace brindlet
