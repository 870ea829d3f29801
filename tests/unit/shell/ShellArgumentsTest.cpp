/*
 * Checks how command-line words are read: argument looks up one switch's value, and isTestingMode
 * looks for self-check switches among the words. Both match whole words exactly and take the list
 * as given, without treating the program name apart.
 */
#include <gtest/gtest.h>

#include "Arguments.h"

namespace brindlet {
namespace {

using Words = std::vector<std::string>;

TEST(ShellArguments, SwitchValueIsTheWordAfterItsFirstOccurrence) {
  struct Case {
    Words words;
    std::optional<std::string> expected;
  };
  // The word after the switch is taken even when it looks like a switch, so the third row yields
  // "--ui-root". A first occurrence decides alone: "/b" is not considered.
  const std::vector<Case> cases{
      {{"brindlet", "--ui-root", "/a"}, "/a"},
      {{"brindlet", "--ui-root", "/a", "--ui-root", "/b"}, "/a"},
      {{"brindlet", "--ui-root", "--ui-root", "/b"}, "--ui-root"},
      {{"brindlet", "--ui-root"}, std::nullopt},
      {{"brindlet", "--ui-root=/a"}, std::nullopt},
      {{"brindlet", "--UI-ROOT", "/a"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(argument(c.words, "--ui-root"), c.expected) << ::testing::PrintToString(c.words);
  }
}

TEST(ShellArguments, AnySelfCheckSwitchAnywhereTurnsOnTestingMode) {
  EXPECT_TRUE(isTestingMode({"brindlet", "--smoke-test", "/out"}));
  EXPECT_TRUE(isTestingMode({"brindlet", "--ui-root", "/x", "--dock-menu-check"}));
  EXPECT_TRUE(isTestingMode({"--status-icon-check"}));
  // A switch used as another switch's value still counts: the rule looks at every word.
  EXPECT_TRUE(isTestingMode({"brindlet", "--ui-root", "--smoke-test"}));
  // "--smoke-tests" differs by one letter, which rules out prefix matching.
  EXPECT_FALSE(isTestingMode({"brindlet", "--smoke-tests", "--startup-diagnostics", "/d"}));
  EXPECT_FALSE(isTestingMode({}));
}

}  // namespace
}  // namespace brindlet
