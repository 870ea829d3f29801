/*
 * Tests only the first language's prefix; an empty list counts as not Chinese.
 */
#include "PreferredLanguage.h"

#include "PreferredLanguages.h"

namespace brindlet {

bool prefersChineseTexts() {
  const auto languages = preferredLanguages();
  return !languages.empty() && languages.front().rfind("zh", 0) == 0;
}

}  // namespace brindlet
