#pragma once

// What other concerns ask of the application's main menu (ApplicationMenu does it).

namespace brindlet {

class MainMenuControl {
 public:
  virtual ~MainMenuControl() = default;
  // A text may have changed: the installed menu is built again.
  virtual void rebuild() = 0;
};

}  // namespace brindlet
