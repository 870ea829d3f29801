/*
 * Checks the sizing, placing, resizing and opacity rules of floating note windows, and the limits
 * within which a full preview sends the file itself. The functions under test are called with
 * plain numbers, so no window is needed.
 */
#include <gtest/gtest.h>

#include "FloatGeometry.h"
#include "FullPreviewRule.h"

namespace brindlet::floats {
namespace {

struct SizeCase {
  bool isText;
  std::optional<int> width;
  std::optional<int> height;
  Size expected;
};

TEST(FloatGeometry, WindowSizeFollowsTheNote) {
  // Picture heights include 32 beyond the picture: 1600 × 900 scaled to a width of 420 is 236.25
  // high, giving 268.25. A missing or zero dimension gives the fixed 340 × 260.
  const SizeCase cases[] = {
      {false, 1600, 900, {420, 268.25}},
      {false, 300, 1200, {240, 412}},
      {false, 1000, 100, {420, 192}},
      {false, 600, 600, {300, 332}},
      {false, std::nullopt, std::nullopt, {340, 260}},
      {false, 0, 500, {340, 260}},
      {true, 1600, 900, {320, 220}},
      {true, std::nullopt, std::nullopt, {320, 220}},
  };
  for (const auto& c : cases) {
    const Size size = windowSize(c.isText, c.width, c.height);
    EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.width.value_or(-1);
    EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.height.value_or(-1);
  }
}

// Each step is 26, and the index wraps at five: 7 leaves 2, and 2 × 26 = 52.
TEST(FloatGeometry, CascadeRepeatsEveryFiveFloats) {
  EXPECT_EQ(cascadeOffset(0), 0);
  EXPECT_EQ(cascadeOffset(4), 104);
  EXPECT_EQ(cascadeOffset(5), 0);   // the sixth float sits like the first
  EXPECT_EQ(cascadeOffset(7), 52);  // the ninth, after one of eight closed
}

TEST(FloatGeometry, OriginIsCentredBelowTheTopAndKeptInside) {
  const Rect visible{0, 0, 1920, 1050};
  const Point first = windowOrigin(visible, {320, 220}, 0);
  EXPECT_DOUBLE_EQ(first.x, 960 - 160);
  // Here y grows upwards, so the window's height and the 180 gap are both taken off the top,
  // giving 650.
  EXPECT_DOUBLE_EQ(first.y, 1050 - 220 - 180);
  const Point cascaded = windowOrigin(visible, {320, 220}, 52);
  EXPECT_DOUBLE_EQ(cascaded.x, first.x + 52);
  EXPECT_DOUBLE_EQ(cascaded.y, first.y - 52);

  // Narrower than the window and both margins: the right margin wins.
  const Rect narrow{100, 0, 300, 1050};
  EXPECT_DOUBLE_EQ(windowOrigin(narrow, {320, 220}, 0).x, 400 - 320 - 16);
  // Too short for the distance below the top: kept 24 above the bottom.
  const Rect shortFrame{0, 50, 1000, 300};
  // The usual rule would give 350 - 220 - 180 = -50, below the frame's bottom at 50.
  EXPECT_DOUBLE_EQ(windowOrigin(shortFrame, {320, 220}, 0).y, 50 + 24);
}

// One step multiplies or divides by 1.08: three steps take 320 to about 403.1, while 190 / 1.08 is
// about 175.9 and is raised to 180.
TEST(FloatGeometry, ResizeStepsKeepTheCentreAndClampEachSide) {
  Rect frame{100, 100, 320, 220};
  for (int step = 0; step < 3; ++step) {
    frame = resizedFrame(frame, 1);
  }
  EXPECT_NEAR(frame.width, 403.1, 0.05);
  EXPECT_NEAR(frame.height, 277.1, 0.05);
  EXPECT_DOUBLE_EQ(frame.midX(), 260);
  EXPECT_DOUBLE_EQ(frame.midY(), 210);

  const Rect shrunk = resizedFrame({0, 0, 190, 125}, -1);
  EXPECT_DOUBLE_EQ(shrunk.width, 180);
  EXPECT_DOUBLE_EQ(shrunk.height, 120);
  const Rect zero = resizedFrame({0, 0, 324, 216}, 0);  // a zero delta shrinks
  EXPECT_DOUBLE_EQ(zero.width, 300);
  const Rect grown = resizedFrame({0, 0, 900, 700}, 2);
  EXPECT_DOUBLE_EQ(grown.width, 960);
  EXPECT_DOUBLE_EQ(grown.height, 720);
}

TEST(FloatGeometry, OpacityStaysBetweenHalfAndWhole) {
  EXPECT_EQ(clampedOpacity(0.2), 0.5);
  EXPECT_EQ(clampedOpacity(3), 1.0);
  EXPECT_EQ(clampedOpacity(0.75), 0.75);
}

// Both limits are inclusive: 2560 for either side and 6,291,456 bytes (6 × 1024 × 1024). Each
// refused row breaks just one of them.
TEST(FullPreviewRule, SendsTheFileOnlyWhenSmallEnough) {
  EXPECT_TRUE(fullPreviewSendsFile(2560, 1000, 5'000'000));
  EXPECT_FALSE(fullPreviewSendsFile(2561, 1000, 5'000'000));
  EXPECT_FALSE(fullPreviewSendsFile(1000, 2561, 100));
  EXPECT_FALSE(fullPreviewSendsFile(2000, 2000, 7'000'000));
  EXPECT_TRUE(fullPreviewSendsFile(2000, 2000, 6'291'456));
  EXPECT_FALSE(fullPreviewSendsFile(2000, 2000, 6'291'457));
}

}  // namespace
}  // namespace brindlet::floats
