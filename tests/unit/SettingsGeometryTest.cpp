#include <gtest/gtest.h>

#include <cmath>

#include "SettingsGeometry.h"

namespace brindlet::settings {
namespace {

const Size kWindow{420, 600};

TEST(SettingsGeometryTest, DragZoneTable) {
  struct Case {
    double x;
    double fromTop;
    bool drags;
  };
  const Case cases[] = {
      {200, 0, true},    {200, 39.5, true}, {200, 40, false},  // top band ends at 40
      {3, 20, true},     {6, 6, false},     {70, 30, false},   // hole corners reach the page
      {38, 5.5, true},   {38, 31, true},    {71, 20, true},    // just outside the hole
      {11.5, 300, true}, {12, 300, false},  {408.5, 300, true}, {200, 587, true},
      {200, 585, false}, {-1, 20, false},   {421, 300, false},  {200, 601, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDragZone(c.x, c.fromTop, kWindow), c.drags) << c.x << ", " << c.fromTop;
  }
}

// The input region must match the table: sample the window on a half-point grid.
TEST(SettingsGeometryTest, DragZoneRectsCoverExactlyTheDragZones) {
  const auto rects = dragZoneRects(kWindow);
  for (double x = 0.25; x < kWindow.width; x += 0.5) {
    for (double y = 0.25; y < kWindow.height; y += 0.5) {
      int covering = 0;
      for (const auto& rect : rects) {
        covering += rect.contains({x, y}) ? 1 : 0;
      }
      ASSERT_LE(covering, 1) << x << ", " << y;
      const bool boundary = (std::abs(y - 30) < 0.5 || std::abs(x - 70) < 0.5);
      if (!boundary) {
        ASSERT_EQ(covering == 1, isDragZone(x, y, kWindow)) << x << ", " << y;
      }
    }
  }
}

TEST(SettingsGeometryTest, DragsStopAtTheVisibleFrame) {
  const Rect vf{0, 0, 1440, 875};
  const Size window{420, 442};
  // Far left: 80 points stay. Far right: the same. Up: the top meets the visible frame's top.
  // Down: 40 points stay above the bottom.
  EXPECT_EQ(clampDragOrigin({-2000, 300}, window, vf), (Point{-340, 300}));
  EXPECT_EQ(clampDragOrigin({3000, 300}, window, vf), (Point{1360, 300}));
  EXPECT_EQ(clampDragOrigin({100, 2000}, window, vf), (Point{100, 433}));
  EXPECT_EQ(clampDragOrigin({100, -2000}, window, vf), (Point{100, -402}));
  EXPECT_EQ(clampDragOrigin({100, 200}, window, vf), (Point{100, 200}));
}

TEST(SettingsGeometryTest, HeightFollowsThePageWithinItsLimits) {
  const Rect vf{0, 0, 1440, 875};
  const Rect frame{500, 200, 420, 442};
  // A short page keeps 442; a change of a point or less does nothing.
  EXPECT_FALSE(frameForContentHeight(frame, vf, 300));
  EXPECT_FALSE(frameForContentHeight({500, 200, 420, 443}, vf, 300));
  // Growing keeps the top edge unless the bottom comes within 12 points of the visible frame.
  EXPECT_EQ(frameForContentHeight(frame, vf, 500), (Rect{500, 142, 420, 500}));
  EXPECT_EQ(frameForContentHeight(frame, vf, 860), (Rect{500, 12, 420, 851}));
  // 860 on a 700-point visible frame gives 676.
  EXPECT_EQ(frameForContentHeight(frame, {0, 0, 1440, 700}, 860)->height, 676);
  // A visible frame lower than 374 still gives 350.
  EXPECT_EQ(frameForContentHeight(frame, {0, 0, 1440, 300}, 860)->height, 350);
}

}  // namespace
}  // namespace brindlet::settings
