// Edge hover under a window manager: resting the pointer at the top edge arms the fan and
// reveals it half a second later; touching the edge and leaving at once reveals nothing.

#include "PointerTestDesktop.h"

#include <gtest/gtest.h>

#include "FanDelegateFixture.h"
#include "MainQueue.h"
#include "NotePanel.h"

namespace brindlet {
namespace {

using testing::Desktop;
using testing::FanDelegate;
using testing::runUntil;
using testing::spin;

class PointerEdgeHoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.connected());
    desktop.moveTo(640, 600);
    ASSERT_TRUE(fan->pointer.globalMonitor) << "the X server lacks XInput 2.2";
    // Outside testing mode the fan starts hidden.
    ASSERT_FALSE(fan->fan.expanded);
  }

  Desktop desktop;
  FanDelegate fan{FanDelegate::Mode::desktop};
};

TEST_F(PointerEdgeHoverTest, RestingAtTheTopEdgeRevealsTheFanAfterHalfASecond) {
  desktop.moveTo(640, 0);
  ASSERT_TRUE(runUntil([&] { return fan->pointer.arming; }, 1));
  const double armed = MainQueue::now();
  EXPECT_TRUE(fan->fan.panel->isVisible());
  EXPECT_TRUE(fan->fan.panel->ignoresMouseEvents());

  ASSERT_TRUE(runUntil([&] { return fan->fan.expanded; }, 2));
  EXPECT_GT(MainQueue::now() - armed, 0.4);
  EXPECT_FALSE(fan->pointer.arming);
}

TEST_F(PointerEdgeHoverTest, TouchingTheEdgeAndLeavingRevealsNothing) {
  desktop.moveTo(640, 1);
  ASSERT_TRUE(runUntil([&] { return fan->pointer.arming; }, 1));
  desktop.moveTo(640, 300);
  ASSERT_TRUE(runUntil([&] { return !fan->pointer.arming; }, 1));
  EXPECT_FALSE(fan->fan.panel->isVisible());

  spin(0.7);  // past the hover delay
  EXPECT_FALSE(fan->fan.expanded);
  EXPECT_FALSE(fan->fan.panel->isVisible());
}

}  // namespace
}  // namespace brindlet
