#include "EdgeWatch.h"

#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "FanGeometry.h"

namespace brindlet::fan {
namespace {

// Points at a screen's top, counted in device pixel rows from its top edge.
Point rowsBelowTop(const Screen& screen, double x, int rows) {
  return {x, screen.frame.maxY() - rows / screen.scaleFactor};
}

// The strip is the band itself, row for row: a strip that reached lower would be entered
// where motion changes nothing, and where the pointer rests it would be entered at once again.
TEST(EdgeWatchTest, EachScreenGetsAStripOfExactlyItsEdgeBandRows) {
  for (const double scale : {1.0, 2.0}) {
    auto screens = testing::twoScreens();
    for (auto& screen : screens) {
      screen.scaleFactor = scale;
    }
    const auto zones = edgeWatchZones(screens);
    ASSERT_EQ(zones.size(), 2u);
    for (std::size_t i = 0; i < zones.size(); ++i) {
      const Screen& screen = screens[i];
      EXPECT_EQ(zones[i].minX(), screen.frame.minX());
      EXPECT_EQ(zones[i].width, screen.frame.width);
      EXPECT_EQ(zones[i].maxY(), screen.frame.maxY());
      // Rows from the top: the zone's top edge is row 0's top, its bottom edge the top of the
      // first row outside.
      const int lastBandRow = int(2 * scale);
      ASSERT_TRUE(inEdgeBand(rowsBelowTop(screen, 10, lastBandRow), screen.frame));
      ASSERT_FALSE(inEdgeBand(rowsBelowTop(screen, 10, lastBandRow + 1), screen.frame));
      EXPECT_EQ(zones[i].minY(), rowsBelowTop(screen, 10, lastBandRow + 1).y) << "scale " << scale;
    }
  }
}

TEST(EdgeWatchTest, ThePointerIsFarEverywhereButTheBandAndTheRowUnderIt) {
  const auto screens = testing::twoScreens();  // side by side, 1280 × 800 each, scale 1
  struct Case {
    Point pointer;
    bool far;
  };
  const Case cases[] = {
      {{640, 400}, true},    // mid-screen
      {{640, 800}, false},   // on the top edge
      {{640, 798}, false},   // the band's lowest row
      {{640, 797}, false},   // the row under it
      {{640, 796}, true},    // 4 rows under the edge: tabs and menus
      {{640, 792}, true},    //
      {{1290, 799}, false},  // the second screen's band
      {{1280, 799}, false},  // the shared edge belongs to the right-hand screen
      {{1279, 799}, false},  // and its left neighbour's last column to that one
      {{2600, 799}, true},   // off every screen
      {{640, 801}, true},    // above the top: another screen's, not this edge
  };
  for (const auto& c : cases) {
    EXPECT_EQ(farFromEdgeWatch(c.pointer, screens), c.far) << c.pointer.x << ", " << c.pointer.y;
  }
  EXPECT_TRUE(farFromEdgeWatch({640, 800}, {})) << "no screen, no strip";
}

}  // namespace
}  // namespace brindlet::fan
