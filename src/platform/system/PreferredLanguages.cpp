#include "PreferredLanguages.h"

#include <glib.h>

#include <algorithm>

#include "GObjectPtr.h"

namespace brindlet {

std::optional<std::string> languageTagFromLocaleName(const std::string& localeName) {
  // language[_territory][.codeset][@modifier]
  std::string name = localeName.substr(0, localeName.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") {
    return std::nullopt;
  }
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

std::vector<std::string> preferredLanguages() {
  std::vector<std::string> tags;
  auto add = [&tags](const std::string& localeName) {
    if (auto tag = languageTagFromLocaleName(localeName)) {
      if (std::find(tags.begin(), tags.end(), *tag) == tags.end()) {
        tags.push_back(*tag);
      }
    }
  };
  if (const char* language = g_getenv("LANGUAGE")) {
    GStrvPtr parts(g_strsplit(language, ":", -1));
    for (gchar** part = parts.get(); *part; ++part) {
      add(*part);
    }
  }
  // The locale in effect for messages: the first of these that is set.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = g_getenv(variable);
    if (value && *value) {
      add(value);
      break;
    }
  }
  return tags;
}

}  // namespace brindlet
