// A drag anywhere on the screen reaches pointer tracking as it must (drop arming watches every
// one), so it must cost only what the edge needs: far from every edge, with the fan closed and
// nothing new on the drag pasteboard, pointer tracking asks the X server nothing at all.

#include "PointerTestDesktop.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include "FanDelegateFixture.h"
#include "PrivateXConnection.h"

namespace brindlet {
namespace {

using testing::Desktop;
using testing::FanDelegate;
using testing::spin;

TEST(PointerDragTest, ADragFarFromTheEdgesAsksTheServerNothingPerMotion) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected());
  FanDelegate fan{FanDelegate::Mode::desktop};
  ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
  ASSERT_TRUE(fan.fanReady());
  Display* gdkDisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Display* ownDisplay = fan->pointer().connection()->display();

  desktop.moveTo(400, 400);
  desktop.press();
  spin(0.3);
  ASSERT_TRUE(fan->pointer().followsAllMotion());
  const auto requestsBefore = XNextRequest(gdkDisplay) + XNextRequest(ownDisplay);
  constexpr int kMotions = 60;
  for (int i = 0; i < kMotions; ++i) {
    desktop.moveTo(400 + 5 * (i % 40), 400 + (i % 7));
    spin(0.02);
  }
  const auto requests = XNextRequest(gdkDisplay) + XNextRequest(ownDisplay) - requestsBefore;
  desktop.release();
  spin(0.1);

  EXPECT_FALSE(fan->fan().expanded());
  // GTK's own housekeeping may send the odd request; a query per motion would be dozens.
  EXPECT_LT(requests, 10u) << requests << " requests during " << kMotions << " motions";
}

}  // namespace
}  // namespace brindlet
