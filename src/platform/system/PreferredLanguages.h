#pragma once

// The user's preferred languages as BCP 47 tags, most preferred first.

#include <optional>
#include <string>
#include <vector>

namespace brindlet {

// From LANGUAGE, LC_ALL, LC_MESSAGES and LANG; "C" and "POSIX" are left out, duplicates too.
std::vector<std::string> preferredLanguages();

// "zh_TW.UTF-8" -> "zh-TW", "sr@latin" -> "sr"; nullopt for "C", "POSIX" and empty names.
std::optional<std::string> languageTagFromLocaleName(const std::string& localeName);

}  // namespace brindlet
