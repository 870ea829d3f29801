#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brindlet {

// The locales the interface supports, in preference order for prefix matching.
const std::vector<std::string>& supportedLocales();

// Maps any language tag onto one of supportedLocales(): Chinese by script or region, otherwise
// the first supported locale the tag starts with (case-sensitive), else "en".
std::string mapLocale(const std::string& value);

// The start-up locale: the stored choice, else the first preferred language, else "en", mapped.
std::string chooseLocale(const std::optional<std::string>& stored,
                         const std::vector<std::string>& preferredLanguages);

// The appearance a stored value stands for; anything unknown is "glass".
std::string normalizeAppearance(const std::optional<std::string>& stored);

}  // namespace brindlet
