// A drag anywhere on the screen may become a drop at the top edge, so it must cost only what the
// edge needs: with the fan closed and nothing new on the drag pasteboard it can change nothing,
// so its motion is left unheard and the X server is asked nothing; the edge is watched again
// when the buttons are up.

#include "PointerTestDesktop.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include "Drops.h"
#include "FanDelegateFixture.h"
#include "PrivateXConnection.h"

namespace brindlet {
namespace {

using testing::Desktop;
using testing::FanDelegate;
using testing::runUntil;
using testing::spin;

// Every event the server had sent the connection by now has been handed on, and what their
// handling asked of the server is in place: a round trip brings them in, the main loop
// dispatches them, a second round trip takes the requests they made.
::testing::AssertionResult eventsHandedOn(PrivateXConnection& connection) {
  connection.sync();
  if (!runUntil([&] { return XEventsQueued(connection.display(), QueuedAlready) == 0; }, 10)) {
    return ::testing::AssertionFailure() << "events were left unread";
  }
  connection.sync();
  return ::testing::AssertionSuccess();
}

TEST(PointerDragTest, ADragWithNothingToDropIsLeftUnheardAndAsksTheServerNothing) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected());
  FanDelegate fan{FanDelegate::Mode::desktop};
  ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
  ASSERT_TRUE(fan.fanReady());
  Display* gdkDisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Display* ownDisplay = fan->pointer().connection()->display();
  const auto requestsSoFar = [&] { return XNextRequest(gdkDisplay) + XNextRequest(ownDisplay); };
  // The start-up goes on after the fan's page is ready (the popup draws its first frames out of
  // sight, a few hundred requests): only what the drag costs is counted, from when it rests.
  ASSERT_TRUE(testing::runUntilSteady(requestsSoFar, 0.5)) << "the start-up never came to rest";

  desktop.moveTo(400, 400);
  desktop.press();
  ASSERT_TRUE(runUntil([&] { return fan->pointer().followsAllMotion(); }, 10));
  // What the press set going is over once no more requests come.
  ASSERT_TRUE(testing::runUntilSteady(requestsSoFar, 0.3)) << "the press's work never ended";
  const auto requestsBefore = requestsSoFar();
  constexpr int kMotions = 60;
  for (int i = 0; i < kMotions; ++i) {
    desktop.moveTo(400 + 5 * (i % 40), 400 + (i % 7));
    spin(0.02);  // pacing: motions as a hand makes them
  }
  const auto requests = requestsSoFar() - requestsBefore;
  EXPECT_FALSE(fan->pointer().followsAllMotion());
  EXPECT_FALSE(fan->state().expanded());

  // Once the button is up the edge is watched again.
  desktop.release();
  ASSERT_TRUE(eventsHandedOn(*fan->pointer().connection()))
      << "the release never reached the monitor";
  desktop.moveTo(640, 0);
  EXPECT_TRUE(runUntil([&] { return fan->state().arming(); }, 10));
  // GTK's own housekeeping may send the odd request; a query per motion would be dozens.
  EXPECT_LT(requests, 10u) << requests << " requests during " << kMotions << " motions";
}

// Toolkits start a drag only once the pointer has moved some way with the button down, so the
// drag pasteboard changes in the middle of a hold whose motion is unheard: from then on the
// motion counts again, and the drag arms the drop target at the top edge.
TEST(PointerDragTest, ADragThatBeginsAfterThePressStillArmsTheDropTargetAtTheEdge) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected());
  FanDelegate fan{FanDelegate::Mode::desktop};
  ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
  ASSERT_TRUE(fan.fanReady());
  Display* source = XOpenDisplay(nullptr);
  ASSERT_NE(source, nullptr);
  const Window window =
      XCreateSimpleWindow(source, DefaultRootWindow(source), 0, 0, 10, 10, 0, 0, 0);

  desktop.moveTo(400, 400);
  desktop.press();
  for (int i = 1; i <= 5; ++i) {
    desktop.moveTo(400 + 4 * i, 400);
    spin(0.03);  // pacing: motions as a hand makes them
  }
  ASSERT_FALSE(fan->pointer().followsAllMotion());
  XSetSelectionOwner(source, XInternAtom(source, "XdndSelection", False), window, CurrentTime);
  XSync(source, False);
  ASSERT_TRUE(eventsHandedOn(*fan->pointer().connection()))
      << "the new drag's selection owner never reached us";
  desktop.moveTo(640, 2);
  EXPECT_TRUE(runUntil([&] { return fan->state().dropArmed(); }, 10));
  desktop.release();
  EXPECT_TRUE(runUntil([&] { return !fan->state().dropArmed(); }, 10));

  XDestroyWindow(source, window);
  XCloseDisplay(source);
}

}  // namespace
}  // namespace brindlet
