#include <gtest/gtest.h>

#include "PopupToggle.h"

namespace brindlet::tray {
namespace {

TEST(PopupToggleTest, AClickOpensAClosedPopupAndClosesAnOpenOne) {
  PopupToggle toggle;
  EXPECT_EQ(toggle.click(false, 10), ClickStep::open);
  EXPECT_EQ(toggle.click(true, 11), ClickStep::close);
}

// The press on our item in another program's panel closes the popup; its own click follows.
TEST(PopupToggleTest, TheClickOfThePressThatClosedThePopupLeavesItClosed) {
  PopupToggle toggle;
  toggle.outsidePress(/*open=*/true, 10);
  EXPECT_EQ(toggle.click(false, 10.2), ClickStep::none);
  EXPECT_EQ(toggle.click(false, 10.3), ClickStep::open) << "forgotten after one click";

  toggle.outsidePress(true, 20);
  EXPECT_EQ(toggle.click(false, 20 + kSamePressSeconds), ClickStep::open) << "a later click";

  toggle.outsidePress(/*open=*/false, 30);
  EXPECT_EQ(toggle.click(false, 30.1), ClickStep::open) << "that press closed nothing";
}

}  // namespace
}  // namespace brindlet::tray
