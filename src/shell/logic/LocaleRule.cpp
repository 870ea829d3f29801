/*
 * Reduces stored choices and language tags to values the interface supports, with English and
 * glass as the fallbacks.
 */
#include "LocaleRule.h"

namespace brindlet {

const std::vector<std::string>& supportedLocales() {
  static const std::vector<std::string> kLocales{"en", "zh-Hans", "zh-Hant", "ja", "ko", "es"};
  return kLocales;
}

std::string mapLocale(const std::string& value) {
  // Chinese needs its own branch because a tag such as "zh-TW" starts with no supported locale. It
  // maps to "zh-Hant", while "zh-CN" maps to "zh-Hans".
  if (value.starts_with("zh")) {
    const bool traditional = value.find("Hant") != std::string::npos ||
                             value.find("TW") != std::string::npos ||
                             value.find("HK") != std::string::npos;
    return traditional ? "zh-Hant" : "zh-Hans";
  }
  for (const auto& locale : supportedLocales()) {
    if (value.starts_with(locale)) {
      return locale;
    }
  }
  return "en";
}

std::string chooseLocale(const std::optional<std::string>& stored,
                         const std::vector<std::string>& preferredLanguages) {
  // A stored value wins even when unsupported: "fr" gives "en" although the first preferred
  // language is Japanese.
  if (stored) {
    return mapLocale(*stored);
  }
  if (!preferredLanguages.empty()) {
    return mapLocale(preferredLanguages.front());
  }
  return "en";
}

std::string normalizeAppearance(const std::optional<std::string>& stored) {
  if (stored && (*stored == "glass" || *stored == "paper" || *stored == "graphite")) {
    return *stored;
  }
  return "glass";
}

}  // namespace brindlet
