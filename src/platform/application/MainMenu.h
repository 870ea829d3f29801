#pragma once

// The application's main menu as a menu model of the running application, and the key
// equivalents of its items bound to their application actions. Linux desktops show no global
// menu bar for our windows, so the key equivalents are what the user meets: they act in every
// focused window of ours, before the window's web view sees the key.

#include <memory>
#include <string>
#include <vector>

namespace brindlet {

struct MainMenuEntry {
  std::string title;          // empty for a separator
  std::string action;         // the application action it triggers; empty for none
  std::string keyEquivalent;  // pressed with Control ("q"); empty for none
  std::vector<MainMenuEntry> submenu;
  bool isSeparator() const { return title.empty(); }
  bool operator==(const MainMenuEntry&) const = default;
};

class MainMenu {
 public:
  MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;
  ~MainMenu();

  // Replaces the model with `menus` (titled submenus) and binds the key equivalents; bindings of
  // the previous model that are gone are removed. Without a running application only the model
  // is kept.
  void install(const std::vector<MainMenuEntry>& menus);
  // The model as installed, read back from it.
  std::vector<MainMenuEntry> entries() const;

  // The accelerators the running application binds to an action ("<Control>q"); empty without
  // one.
  static std::vector<std::string> acceleratorsFor(const std::string& action);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
