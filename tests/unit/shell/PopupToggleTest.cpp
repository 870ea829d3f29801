#include <gtest/gtest.h>

#include "PopupToggle.h"

namespace brindlet::tray {
namespace {

TEST(PopupToggleTest, AClickOpensAClosedPopupAndClosesAnOpenOne) {
  PopupToggle toggle;
  EXPECT_EQ(toggle.click(false, false, 10), ClickStep::open);
  EXPECT_EQ(toggle.click(true, false, 11), ClickStep::close);
}

// The press on our item in another program's panel closes the popup; its own click follows.
TEST(PopupToggleTest, TheClickOfThePressThatClosedThePopupLeavesItClosed) {
  PopupToggle toggle;
  toggle.outsidePress(/*open=*/true, 10);
  EXPECT_EQ(toggle.click(false, false, 10.2), ClickStep::none);
  EXPECT_EQ(toggle.click(false, false, 10.3), ClickStep::open) << "forgotten after one click";

  toggle.outsidePress(true, 20);
  EXPECT_EQ(toggle.click(false, false, 20 + kSamePressSeconds), ClickStep::open) << "a later click";

  toggle.outsidePress(/*open=*/false, 30);
  EXPECT_EQ(toggle.click(false, false, 30.1), ClickStep::open) << "that press closed nothing";
}

// A host or a program calling the item again and again: the burst counts once, however long
// it lasts, and the next click after a pause acts again.
TEST(PopupToggleTest, ABurstOfActivationsCountsOnce) {
  PopupToggle toggle;
  EXPECT_EQ(toggle.click(false, false, 10), ClickStep::open);
  double now = 10;
  for (int call = 0; call < 2000; ++call) {
    now += 0.001;
    EXPECT_EQ(toggle.click(true, false, now), ClickStep::none) << "call " << call;
  }
  now += kBurstSeconds * 0.9;
  EXPECT_EQ(toggle.click(true, false, now), ClickStep::none) << "still the same burst";
  now += kBurstSeconds + 0.05;
  EXPECT_EQ(toggle.click(true, false, now), ClickStep::close) << "a click after a pause";
}

TEST(PopupToggleTest, ClicksWhileTheOpeningIsDrawingChangeNothing) {
  PopupToggle toggle;
  EXPECT_EQ(toggle.click(false, false, 10), ClickStep::open);
  EXPECT_EQ(toggle.click(true, /*opening=*/true, 10.5), ClickStep::none);
  EXPECT_EQ(toggle.click(true, /*opening=*/false, 11), ClickStep::close);
}

}  // namespace
}  // namespace brindlet::tray
