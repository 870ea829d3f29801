#pragma once

// The application's main menu: the controls menu with Quit on Control+Q, and the Edit menu,
// whose commands act on the focused web view. Rebuilt whenever a text may have changed.

#include <functional>
#include <vector>

#include "ControlsMenu.h"
#include "MainMenu.h"

namespace brindlet {

class Application;

class ApplicationMenu {
 public:
  struct Neighbours {
    // The controls menu without Show and with Quit.
    std::function<std::vector<MenuItem>()> controls;
    MenuLabel label;
  };

  void setNeighbours(Neighbours neighbours) { neighbours_ = std::move(neighbours); }

  // Offers the Edit menu's commands as application actions.
  void registerActions(Application& application);
  // "Kestrap" with the controls, then "Edit"; replaces the installed menu.
  void rebuild();
  const MainMenu& menu() const { return menu_; }

 private:
  Neighbours neighbours_;
  MainMenu menu_;
};

}  // namespace brindlet
