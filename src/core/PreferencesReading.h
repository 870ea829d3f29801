#pragma once

// The settings file read member by member: one wrong member falls back to its default alone
// and is listed, the others are kept.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "AppPreferences.h"

namespace brindlet {

// A member of the settings file that could not be used; it took its default.
struct PreferencesFallback {
  std::string member;  // as named in the file; empty for the file as a whole
  std::string reason;  // in words

  bool operator==(const PreferencesFallback&) const = default;
};

struct PreferencesReading {
  AppPreferences value;
  // Empty when everything the file holds was used.
  std::vector<PreferencesFallback> fallbacks;
};

// Members that are missing or null take their defaults without a word, as do unknown members
// (ignored); a member of the wrong type, a shortcut that does not decode or is refused, and the
// second of two equal shortcuts fall back and are listed. No image-collection member at all
// (neither the current nor the legacy name) is listed too. `legacyCollection` is the
// image-collection default of a file that gives none.
PreferencesReading readPreferences(const nlohmann::json& document, bool legacyCollection);

// The same from the file's text. Only two levels of nesting are looked at (deeper content is
// left out). When the text is not JSON as a whole but still an object whose members can be told
// apart, a member whose value is no JSON (NaN, 1e999, a stray word) falls back alone; anything
// else that is not a JSON object gives the defaults, listed as the whole file.
PreferencesReading readPreferencesText(std::string_view text, bool legacyCollection);

}  // namespace brindlet
