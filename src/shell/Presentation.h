#pragma once

// How the pages look and speak: the locale, the appearance and the native texts.

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "MenuCopy.h"

namespace brindlet {

class Presentation {
 public:
  // The translation table of the interface; an unreadable one leaves the table empty.
  void loadMenuCopy(const std::filesystem::path& file);

  const std::string& locale() const { return locale_; }
  void setLocale(std::string locale) { locale_ = std::move(locale); }
  const std::string& appearance() const { return appearance_; }
  void setAppearance(std::string appearance) { appearance_ = std::move(appearance); }
  const std::vector<std::string>& locales() const;
  const MenuCopy& menuCopy() const { return menuCopy_; }

  // A native text in the current locale.
  std::string label(std::string_view english, std::string_view chinese) const;
  std::string localizedError(const std::exception& error) const;

 private:
  MenuCopy menuCopy_;
  std::string locale_ = "en";
  std::string appearance_ = "glass";
};

}  // namespace brindlet
