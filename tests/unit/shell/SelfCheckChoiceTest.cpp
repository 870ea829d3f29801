#include <gtest/gtest.h>

#include "SelfCheckChoice.h"

namespace brindlet {
namespace {

TEST(SelfCheckChoice, StatusIconThenDockMenuThenEndToEndAndOnlyWithAFolder) {
  using K = SelfCheckKind;
  struct Case {
    std::vector<std::string> words;
    SelfCheckChoice expected;
  };
  const std::vector<Case> cases{
      {{"b", "--smoke-test", "/s", "--status-icon-check", "/i"}, {K::statusIcon, "/i"}},
      {{"b", "--smoke-test", "/s", "--dock-menu-check", "/d"}, {K::dockMenu, "/d"}},
      {{"b", "--dock-menu-check", "/d", "--status-icon-check", "/i"}, {K::statusIcon, "/i"}},
      // A switch without a value only turns testing mode on.
      {{"b", "--smoke-test", "/s", "--status-icon-check"}, {K::endToEnd, "/s"}},
      {{"b", "--smoke-test"}, {K::none, ""}},
      // The word after the switch is its folder, whatever it is.
      {{"b", "--smoke-test", "--keep-open"}, {K::endToEnd, "--keep-open"}},
      {{"b"}, {K::none, ""}},
  };
  for (const auto& c : cases) {
    const auto choice = chooseSelfCheck(c.words);
    EXPECT_EQ(choice, c.expected) << ::testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace brindlet
