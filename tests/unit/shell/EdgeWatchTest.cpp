#include "EdgeWatch.h"

#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "FanGeometry.h"

namespace brindlet::fan {
namespace {

TEST(EdgeWatchTest, EachScreenGetsAStripThatHoldsItsWholeEdgeBand) {
  const auto screens = testing::twoScreens();
  const auto zones = edgeWatchZones(screens);
  ASSERT_EQ(zones.size(), 2u);
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const Rect& frame = screens[i].frame;
    EXPECT_EQ(zones[i].minX(), frame.minX());
    EXPECT_EQ(zones[i].width, frame.width);
    EXPECT_EQ(zones[i].maxY(), frame.maxY());
    // The band's lowest row lies inside the strip, with room to spare.
    const Point bandBottom{frame.midX(), frame.maxY() - 2};
    ASSERT_TRUE(inEdgeBand(bandBottom, frame));
    EXPECT_TRUE(zones[i].contains({bandBottom.x, bandBottom.y - 1}));
  }
}

TEST(EdgeWatchTest, ThePointerIsFarOnlyWellClearOfEveryStrip) {
  const auto screens = testing::twoScreens();  // side by side, 1280 × 800 each
  struct Case {
    Point pointer;
    bool far;
  };
  const Case cases[] = {
      {{640, 400}, true},    // mid-screen
      {{640, 800}, false},   // on the top edge
      {{640, 792}, false},   // in the strip
      {{640, 777}, false},   // just below it, within the clearance
      {{640, 775}, true},    // beyond the clearance
      {{1290, 790}, false},  // the second screen's strip
      {{2570, 790}, false},  // off the right edge, still beside the strip
      {{2600, 790}, true},   // well off every screen
      {{640, 810}, false},   // above the top (a screen higher up would start here)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(farFromEdgeWatch(c.pointer, screens), c.far) << c.pointer.x << ", " << c.pointer.y;
  }
  EXPECT_TRUE(farFromEdgeWatch({640, 800}, {})) << "no screen, no strip";
}

}  // namespace
}  // namespace brindlet::fan
