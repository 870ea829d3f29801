/*
 * Supplies native texts from a loaded translation table and the shell state's locale, which is
 * read on each call, so a text requested after setLocale() uses the new locale.
 */
#include "Presentation.h"

#include "LocaleRule.h"
#include "Localization.h"
#include "ShellState.h"

namespace brindlet {

void Presentation::loadMenuCopy(const std::filesystem::path& file) {
  menuCopy_ = MenuCopy::load(file);
}

void Presentation::setLocale(std::string locale) {
  write_.setLocale(std::move(locale));
}

void Presentation::setAppearance(std::string appearance) {
  write_.setAppearance(std::move(appearance));
}

const std::vector<std::string>& Presentation::locales() const {
  return supportedLocales();
}

// The returned function captures this object, which must outlive it, and looks up the locale when
// called.
MenuLabel Presentation::menuLabel() const {
  return [this](std::string_view english, std::string_view chinese) {
    return label(english, chinese);
  };
}

std::string Presentation::label(std::string_view english, std::string_view chinese) const {
  return brindlet::label(menuCopy_, state_.locale(), std::string(english), std::string(chinese));
}

std::string Presentation::localizedError(const std::exception& error) const {
  return brindlet::localizedError(menuCopy_, state_.locale(), error);
}

}  // namespace brindlet
