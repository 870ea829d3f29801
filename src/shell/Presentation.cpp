#include "Presentation.h"

#include "LocaleRule.h"
#include "Localization.h"

namespace brindlet {

void Presentation::loadMenuCopy(const std::filesystem::path& file) {
  menuCopy_ = MenuCopy::load(file);
}

const std::vector<std::string>& Presentation::locales() const {
  return supportedLocales();
}

std::string Presentation::label(std::string_view english, std::string_view chinese) const {
  return brindlet::label(menuCopy_, locale_, std::string(english), std::string(chinese));
}

std::string Presentation::localizedError(const std::exception& error) const {
  return brindlet::localizedError(menuCopy_, locale_, error);
}

}  // namespace brindlet
