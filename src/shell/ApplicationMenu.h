#pragma once

// The application's main menu: the controls menu with Quit on Control+Q, and the Edit menu,
// whose commands act on the focused web view. Rebuilt whenever a text may have changed.

#include "MainMenu.h"
#include "MainMenuControl.h"

namespace brindlet {

class Application;
class MenuChoices;
class Presentation;

class ApplicationMenu : public MainMenuControl {
 public:
  // The controls come from `choices` (only stored here), the texts from `presentation`.
  ApplicationMenu(const MenuChoices& choices, const Presentation& presentation)
      : choices_(choices), presentation_(presentation) {}

  // Offers the Edit menu's commands as application actions.
  void registerActions(Application& application);
  // "Kestrap" with the controls, then "Edit"; replaces the installed menu.
  void rebuild() override;
  const MainMenu& menu() const { return menu_; }

 private:
  const MenuChoices& choices_;
  const Presentation& presentation_;
  MainMenu menu_;
};

}  // namespace brindlet
