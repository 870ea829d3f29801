#pragma once

// How the pages look and speak: it sets the locale and the appearance, which the shell state
// holds, and gives the native texts in the locale in force.

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ControlsMenu.h"
#include "MenuCopy.h"
#include "ShellState.h"

namespace brindlet {

class Presentation {
 public:
  explicit Presentation(ShellState::PresentationWriter state)
      : state_(state.state()), write_(state) {}

  // The translation table of the interface; an unreadable one leaves the table empty.
  void loadMenuCopy(const std::filesystem::path& file);

  void setLocale(std::string locale);
  void setAppearance(std::string appearance);
  const std::vector<std::string>& locales() const;
  const MenuCopy& menuCopy() const { return menuCopy_; }

  // A native text in the current locale.
  std::string label(std::string_view english, std::string_view chinese) const;
  // label() as the menus' builders take it.
  MenuLabel menuLabel() const;
  std::string localizedError(const std::exception& error) const;

 private:
  const ShellState& state_;
  ShellState::PresentationWriter write_;
  MenuCopy menuCopy_;
};

}  // namespace brindlet
