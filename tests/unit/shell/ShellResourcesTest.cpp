/*
 * Checks that the menu table in the source tree has a text, in each supported locale, for the
 * callers' error keys and for the keys that store and preference errors report. The keys are
 * gathered from the error types first, then looked up locale by locale.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LocaleRule.h"
#include "MenuCopy.h"
#include "NativeTexts.h"
#include "PreferencesError.h"
#include "StoreError.h"

namespace brindlet {
namespace {

const std::filesystem::path kMenus =
    std::filesystem::path(__FILE__).parent_path() / "../../../resources/NativeUI/menus.json";

TEST(ShellResources, TranslationTableHoldsEveryErrorKeyForEveryLocale) {
  const auto copy = MenuCopy::load(kMenus);
  ASSERT_FALSE(copy.empty()) << kMenus;

  std::vector<std::string> keys(texts::callerErrorKeys.begin(), texts::callerErrorKeys.end());
  for (const auto& error :
       {StoreError::invalidText(), StoreError::invalidImage(), StoreError::unknownItem()}) {
    keys.push_back(*error.errorKey());
  }
  for (auto kind :
       {PreferencesError::Kind::invalidShortcut, PreferencesError::Kind::duplicateShortcut,
        PreferencesError::Kind::systemCopyShortcut}) {
    keys.push_back(*PreferencesError(kind).errorKey());
  }
  for (const auto& locale : supportedLocales()) {
    for (const auto& key : keys) {
      const auto text = copy.lookup(locale, key);
      // A text equal to its key counts as missing too, so a lookup that falls back to the key
      // cannot pass.
      EXPECT_TRUE(text && !text->empty() && *text != key) << locale << " " << key;
    }
  }
  // English store errors read the same with or without the table.
  EXPECT_EQ(copy.lookup("en", "err.invalidText"), StoreError::invalidText().description());
}

}  // namespace
}  // namespace brindlet
