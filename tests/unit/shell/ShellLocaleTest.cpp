/*
 * Checks how a language tag becomes one of the supported locales, which source of a tag wins, and
 * how an unknown appearance falls back.
 */
#include <gtest/gtest.h>

#include "LocaleRule.h"

namespace brindlet {
namespace {

TEST(ShellLocale, MapsLanguageTagsOntoSupportedLocales) {
  // The region outweighs the script: zh-Hans-HK gives zh-Hant. Matching is case-sensitive, so
  // JA-jp falls through to en, as do languages without a locale, such as pt-BR.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"zh-TW", "zh-Hant"}, {"zh-HK", "zh-Hant"}, {"zh-Hans-HK", "zh-Hant"}, {"zh-Hant", "zh-Hant"},
      {"zh-CN", "zh-Hans"}, {"zh", "zh-Hans"},    {"pt-BR", "en"},           {"ja-JP", "ja"},
      {"en-GB", "en"},      {"es-419", "es"},     {"fr-FR", "en"},           {"ko-KR", "ko"},
      {"JA-jp", "en"},      {"", "en"},           {"zh-Hans", "zh-Hans"},
  };
  for (const auto& [tag, expected] : cases) {
    EXPECT_EQ(mapLocale(tag), expected) << tag;
  }
}

TEST(ShellLocale, StoredChoiceBeatsPreferredLanguagesWhichBeatEnglish) {
  // The stored choice is mapped like any other tag, not returned as it stands.
  EXPECT_EQ(chooseLocale("zh-TW", {"ja-JP"}), "zh-Hant");
  EXPECT_EQ(chooseLocale(std::nullopt, {"ko-KR", "ja-JP"}), "ko");
  EXPECT_EQ(chooseLocale(std::nullopt, {}), "en");
}

TEST(ShellLocale, UnknownAppearanceBecomesGlass) {
  EXPECT_EQ(normalizeAppearance("paper"), "paper");
  EXPECT_EQ(normalizeAppearance("graphite"), "graphite");
  EXPECT_EQ(normalizeAppearance("dark"), "glass");
  EXPECT_EQ(normalizeAppearance("Paper"), "glass");
  EXPECT_EQ(normalizeAppearance(std::nullopt), "glass");
}

}  // namespace
}  // namespace brindlet
