// Which visible frame a window of ours is kept in: the screen at the point, then the fan's
// screen, then the main one, then the window's own frame.

#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "VisibleFrame.h"

namespace brindlet {
namespace {

using testing::FakeDesktop;

const Screen kFanScreen{{0, 900, 800, 600}, {0, 930, 800, 570}, "9", 1};
const Rect kOwnFrame{5000, 5000, 300, 200};

struct Case {
  const char* name;
  std::vector<Screen> screens;
  std::optional<std::size_t> mainIndex;
  Point point;
  std::optional<Screen> fallback;
  Rect expected;
  bool onScreen;
};

TEST(VisibleFrameTest, TheScreenAtThePointThenTheFansThenTheMainThenTheOwnFrame) {
  const auto two = testing::twoScreens();
  const Case cases[] = {
      {"on the second screen", two, 0, {1500, 10}, kFanScreen, two[1].visibleFrame, true},
      // The edge between them belongs to the right-hand screen only.
      {"on the shared edge", two, 0, {1280, 10}, kFanScreen, two[1].visibleFrame, true},
      {"in a panel's strip, still that screen",
       two,
       0,
       {10, 790},
       kFanScreen,
       two[0].visibleFrame,
       true},
      {"off every screen", two, 1, {-50, 10}, kFanScreen, kFanScreen.visibleFrame, false},
      {"off every screen, no fan screen",
       two,
       1,
       {-50, 10},
       std::nullopt,
       two[1].visibleFrame,
       false},
      {"no screen at all", {}, std::nullopt, {10, 10}, std::nullopt, kOwnFrame, false},
  };
  for (const Case& c : cases) {
    FakeDesktop desktop;
    desktop.allScreens = c.screens;
    desktop.mainIndex = c.mainIndex;
    EXPECT_EQ(visibleFrameAt(desktop, c.point, c.fallback, kOwnFrame), c.expected) << c.name;
    EXPECT_EQ(visibleFrameHolding(desktop, c.point),
              c.onScreen ? std::optional(c.expected) : std::nullopt)
        << c.name;
  }
}

}  // namespace
}  // namespace brindlet
