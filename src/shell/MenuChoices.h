#pragma once

// The rows the menus offer, in the locale in force, and what a chosen row does (MenuActions
// does it).

#include <vector>

#include "ControlsMenu.h"

namespace brindlet {

class MenuChoices {
 public:
  virtual ~MenuChoices() = default;
  // The application menu's controls: without Show, with Quit on Control+Q.
  virtual std::vector<MenuItem> applicationMenu() const = 0;
  // The menu the status item offers where the panel opens one on it: every control.
  virtual std::vector<MenuItem> statusItemMenu() const = 0;
  virtual void perform(MenuAction action) = 0;
};

}  // namespace brindlet
