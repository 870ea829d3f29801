#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "FanGeometry.h"

namespace brindlet::fan {
namespace {

// A 1440 × 900 screen with a 25-point menu bar: the visible frame's top is at 875.
const Rect kScreen{0, 0, 1440, 900};
const Rect kVisible{0, 0, 1440, 875};

// The open fan on that screen and its web view filling the panel.
KeepOpenInputs openFanAt(Point pointer, std::span<const CardHitArea> cards = {}) {
  KeepOpenInputs inputs;
  inputs.pointer = pointer;
  inputs.panelFrame = panelFrame(kScreen, kVisible, false);
  inputs.viewFrame = {0, 0, inputs.panelFrame.width, inputs.panelFrame.height};
  inputs.cards = cards;
  inputs.screenFrame = kScreen;
  inputs.visibleFrame = kVisible;
  return inputs;
}

TEST(FanGeometry, TopBandKeepsTheFanOpenDownTo230PointsBelowTheVisibleTop) {
  struct Row {
    Point pointer;
    bool keepsOpen;
  };
  const std::vector<Row> rows{
      {{700, 645}, true},     // exactly 230 below the visible top
      {{700, 644}, false},    // one point lower
      {{700, 900}, true},     // the very top of the screen
      {{700, 900.5}, false},  // above the screen
      {{0, 700}, true},       // left edge
      {{1440, 700}, true},    // right edge, inclusive here
      {{-0.5, 700}, false},   // left of the fan's screen
      {{1441, 700}, false},   // right of the fan's screen
  };
  for (const auto& row : rows) {
    EXPECT_EQ(keepOpenAtPointer(openFanAt(row.pointer)), row.keepsOpen)
        << row.pointer.x << "," << row.pointer.y;
  }
}

TEST(FanGeometry, FlagsAndButtonsKeepTheFanOpenAnywhere) {
  const Point far{700, 10};
  ASSERT_FALSE(keepOpenAtPointer(openFanAt(far)));
  for (auto flag :
       {&KeepOpenInputs::previewing, &KeepOpenInputs::composing, &KeepOpenInputs::dropHovering}) {
    auto inputs = openFanAt(far);
    inputs.*flag = true;
    EXPECT_TRUE(keepOpenAtPointer(inputs));
  }
  auto held = openFanAt(far);
  held.buttons = 2;
  EXPECT_TRUE(keepOpenAtPointer(held));
}

TEST(FanGeometry, CardHitFollowsRotation) {
  const std::vector<CardHitArea> upright{{{200, 300}, {100, 40}, std::numbers::pi / 2}};
  EXPECT_TRUE(hitsCard({200, 240}, upright));   // 60 above the centre, along the long side
  EXPECT_TRUE(hitsCard({200, 360}, upright));   // 60 below
  EXPECT_FALSE(hitsCard({260, 300}, upright));  // 60 beside, across the short side
  EXPECT_TRUE(hitsCard({232, 300}, upright));   // 20 + 12 beside: on the margin

  // Angles turn clockwise on the page (y down): a long, thin card at 30° reaches down-right.
  const std::vector<CardHitArea> tilted{{{0, 0}, {200, 20}, std::numbers::pi / 6}};
  const double along = 90 * std::cos(std::numbers::pi / 6);
  EXPECT_TRUE(hitsCard({along, 45}, tilted));
  EXPECT_FALSE(hitsCard({along, -45}, tilted));
  EXPECT_FALSE(hitsCard({along * 150 / 90, 75}, tilted));  // beyond its far end

  const std::vector<CardHitArea> flat{{{300, 100}, {150, 116}, 0}};
  EXPECT_TRUE(hitsCard({300 + 75 + 12, 100}, flat));
  EXPECT_FALSE(hitsCard({300 + 75 + 13, 100}, flat));
  EXPECT_FALSE(hitsCard({300, 100 + 58 + 13}, flat));
  EXPECT_FALSE(hitsCard({300, 100}, std::span<const CardHitArea>{}));
}

TEST(FanGeometry, KeepOpenTestsCardsInPageCoordinates) {
  // The fan panel spans 515..875; a page point (x, y) sits at global (x, 875 − y).
  const std::vector<CardHitArea> cards{{{200, 300}, {100, 40}, std::numbers::pi / 2}};
  EXPECT_TRUE(keepOpenAtPointer(openFanAt({200, 875 - 240}, cards)));
  EXPECT_FALSE(keepOpenAtPointer(openFanAt({260, 875 - 300}, cards)));
}

TEST(FanGeometry, PagePointIsMeasuredFromTheViewsTopLeft) {
  const Rect panel{1440, 515, 1920, 360};  // on a second screen
  const Rect view{0, 0, 1920, 360};
  const auto inside = toPagePoint({1450, 865}, panel, view);
  EXPECT_TRUE(inside.inside);
  EXPECT_EQ(inside.point, (Point{10, 10}));
  // The view's bottom edge is inside, its top edge (and the left screen) outside.
  EXPECT_TRUE(toPagePoint({1500, 515}, panel, view).inside);
  EXPECT_EQ(toPagePoint({1500, 515}, panel, view).point.y, 360);
  EXPECT_FALSE(toPagePoint({1500, 875}, panel, view).inside);
  EXPECT_FALSE(toPagePoint({1439, 700}, panel, view).inside);
  // A view inset in its panel.
  const auto inset = toPagePoint({1450 + 5, 865}, panel, {5, 0, 100, 350});
  EXPECT_EQ(inset.point, (Point{10, 0}));
  EXPECT_FALSE(inset.inside);
}

TEST(FanGeometry, PanelFrameHangsFromTheVisibleTop) {
  EXPECT_EQ(panelFrame(kScreen, kVisible, false), (Rect{0, 515, 1440, 360}));
  EXPECT_EQ(panelFrame(kScreen, kVisible, true), (Rect{0, 155, 1440, 720}));
  const Rect small{100, 0, 1024, 625};
  const Rect smallVisible{100, 0, 1024, 600};
  EXPECT_EQ(panelFrame(small, smallVisible, true), (Rect{100, 0, 1024, 600}));
  EXPECT_EQ(panelFrame(small, smallVisible, false), (Rect{100, 240, 1024, 360}));
}

TEST(FanGeometry, ScreenAtPointerGivesSharedEdgesToTheRight) {
  const std::vector<Rect> screens{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
  EXPECT_EQ(screenAtPointer(screens, {1440, 500}), 1u);
  EXPECT_EQ(screenAtPointer(screens, {1439.5, 500}), 0u);
  EXPECT_EQ(screenAtPointer(screens, {100, 900}), 0u);  // top edge inclusive
  EXPECT_EQ(screenAtPointer(screens, {100, 0}), 0u);    // bottom edge inclusive
  EXPECT_EQ(screenAtPointer(screens, {100, 1000}), std::nullopt);
  EXPECT_EQ(screenAtPointer(screens, {3360, 500}), std::nullopt);  // right edge exclusive
  EXPECT_EQ(screenAtPointer({}, {0, 0}), std::nullopt);
}

TEST(FanGeometry, DismissDelayWaitsForThePeekButNeverLessThanTheMinimum) {
  EXPECT_DOUBLE_EQ(dismissDelay(3.2), 3.2);
  EXPECT_DOUBLE_EQ(dismissDelay(0.1), 0.45);
  EXPECT_DOUBLE_EQ(dismissDelay(-1e9), 0.45);  // no peek yet
  EXPECT_DOUBLE_EQ(dismissDelay(std::numeric_limits<double>::quiet_NaN()), 0.45);
}

TEST(FanGeometry, EdgeAndDropBands) {
  EXPECT_TRUE(inEdgeBand({5, 898}, kScreen));
  EXPECT_FALSE(inEdgeBand({5, 897.9}, kScreen));
  EXPECT_TRUE(inDropArmBand({5, 894}, kScreen));
  EXPECT_FALSE(inDropArmBand({5, 893.9}, kScreen));
  EXPECT_FALSE(beyondDropDisarm({5, 655}, kVisible));  // exactly 220 below: still held
  EXPECT_TRUE(beyondDropDisarm({5, 654.9}, kVisible));
}

// The drop target reaches the screen's top edge: over a 25-point panel there, or (with nothing
// reserved at the top) over the arming band, on a screen of its own position.
TEST(FanGeometry, DropEdgeBandRunsFromTheTopEdgeDownToTheFan) {
  EXPECT_EQ(dropEdgeBand(kScreen, kVisible), (Rect{0, 875, 1440, 25}));
  EXPECT_EQ(dropEdgeBand(kScreen, kScreen), (Rect{0, 894, 1440, 6}));
  const Rect right{1440, 180, 1920, 1080};
  EXPECT_EQ(dropEdgeBand(right, {1440, 180, 1920, 1040}), (Rect{1440, 1220, 1920, 40}));
  // A panel at the bottom leaves the top to the arming band.
  EXPECT_EQ(dropEdgeBand(kScreen, {0, 30, 1440, 870}), (Rect{0, 894, 1440, 6}));
}

}  // namespace
}  // namespace brindlet::fan
