// Edge hover under a window manager: resting the pointer at the top edge arms the fan and
// reveals it half a second later; touching the edge and leaving at once reveals nothing.

#include "PointerTestDesktop.h"

#include <X11/Xatom.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "FanDelegateFixture.h"
#include "MainQueue.h"
#include "NotePanel.h"
#include "PrivateXConnection.h"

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
    ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
    // Outside testing mode the fan starts hidden.
    ASSERT_FALSE(fan->state().expanded());
  }

  Desktop desktop;
  FanDelegate fan{FanDelegate::Mode::desktop};
};

TEST_F(PointerEdgeHoverTest, RestingAtTheTopEdgeRevealsTheFanAfterHalfASecond) {
  desktop.moveTo(640, 0);
  ASSERT_TRUE(runUntil([&] { return fan->state().arming(); }, 1));
  const double armed = MainQueue::now();
  EXPECT_TRUE(fan->fan().panel()->isVisible());
  EXPECT_TRUE(fan->fan().panel()->ignoresMouseEvents());

  ASSERT_TRUE(runUntil([&] { return fan->state().expanded(); }, 2));
  EXPECT_GT(MainQueue::now() - armed, 0.4);
  EXPECT_FALSE(fan->state().arming());
}

TEST_F(PointerEdgeHoverTest, TouchingTheEdgeAndLeavingRevealsNothing) {
  desktop.moveTo(640, 1);
  ASSERT_TRUE(runUntil([&] { return fan->state().arming(); }, 1));
  desktop.moveTo(640, 300);
  ASSERT_TRUE(runUntil([&] { return !fan->state().arming(); }, 1));
  EXPECT_FALSE(fan->fan().panel()->isVisible());

  spin(0.7);  // a fixed wait: past the hover delay, the fan must not open
  EXPECT_FALSE(fan->state().expanded());
  EXPECT_FALSE(fan->fan().panel()->isVisible());
}

// Remote desktops, tablets and flicks move the pointer in one step, and a warp (`xdotool
// mousemove`, a program centring the pointer) makes no motion at all: each jump back to the edge
// after the fan closed far below it is a fresh arrival, and each jump away closes the fan.
TEST_F(PointerEdgeHoverTest, EveryJumpBackToTheEdgeRevealsTheFanAgain) {
  using Move = void (Desktop::*)(double, double);
  const std::pair<const char*, Move> jumps[] = {{"one motion", &Desktop::moveTo},
                                                {"a warp", &Desktop::warpTo}};
  for (const auto& [name, jump] : jumps) {
    SCOPED_TRACE(name);
    for (int round = 1; round <= 3; ++round) {
      (desktop.*jump)(640, 0);
      ASSERT_TRUE(runUntil([&] { return fan->state().expanded(); }, 3)) << "arrival " << round;
      EXPECT_TRUE(fan->fan().panel()->isVisible());
      (desktop.*jump)(640, 500);
      ASSERT_TRUE(runUntil([&] { return !fan->fan().panel()->isVisible(); }, 3))
          << "the fan stayed open after jump " << round;
      spin(0.3);  // pacing: the pointer at rest before the next jump
    }
  }
}

// A closed fan costs nothing at rest: once its panel is hidden no timer of the fan or of pointer
// tracking is left to fire, and the pointer, which made no motion since the close, is heard again
// only near the edge. Opened and closed as a person does, three times.
TEST_F(PointerEdgeHoverTest, AfterTheFanClosesNothingOfItsOwnIsLeftRunning) {
  for (int round = 1; round <= 3; ++round) {
    desktop.moveTo(640, 0);
    ASSERT_TRUE(runUntil([&] { return fan->state().expanded(); }, 3)) << "reveal " << round;
    // The last motion comes while the fan is still open; the close follows without another.
    desktop.moveTo(640, 500);
    ASSERT_TRUE(runUntil([&] { return !fan->fan().panel()->isVisible(); }, 3)) << "close " << round;
    EXPECT_TRUE(runUntil([&] { return !fan->pointer().followsAllMotion(); }, 10))
        << "every motion still wakes us after close " << round;
    EXPECT_FALSE(fan->fan().dismissPending()) << "close " << round;
    EXPECT_FALSE(fan->fan().hidePending()) << "close " << round;
    EXPECT_FALSE(fan->pointer().workPending()) << "close " << round;
  }
  EXPECT_FALSE(fan->state().arming());
}

// Far from the edge with the fan closed, motion is left unheard; coming near is still seen at
// once, and a held button brings every motion back.
TEST_F(PointerEdgeHoverTest, MotionFarFromTheEdgeIsUnheardYetTheEdgeStillArms) {
  desktop.moveTo(650, 610);
  ASSERT_TRUE(runUntil([&] { return !fan->pointer().followsAllMotion(); }, 10));

  desktop.moveTo(640, 0);
  ASSERT_TRUE(runUntil([&] { return fan->state().arming(); }, 1));
  EXPECT_TRUE(fan->pointer().followsAllMotion());
  desktop.moveTo(640, 600);
  ASSERT_TRUE(runUntil([&] { return !fan->state().arming(); }, 1));
  desktop.moveTo(645, 605);
  ASSERT_TRUE(runUntil([&] { return !fan->pointer().followsAllMotion(); }, 10));

  desktop.press();
  EXPECT_TRUE(runUntil([&] { return fan->pointer().followsAllMotion(); }, 10));
  desktop.release();
  desktop.moveTo(650, 610);
  EXPECT_TRUE(runUntil([&] { return !fan->pointer().followsAllMotion(); }, 10));
  EXPECT_FALSE(fan->state().expanded());
}

// Tabs and menus live just under the top edge: motion there, outside the band that arms the
// fan, wakes nothing; reaching the band still arms at once.
TEST_F(PointerEdgeHoverTest, MotionJustUnderTheEdgeBandIsUnheardYetTheBandStillArms) {
  ASSERT_TRUE(runUntil([&] { return !fan->pointer().followsAllMotion(); }, 10));
  const auto& connection = fan->pointer().connection();
  for (const int x : {640, 700, 900, 300}) {
    desktop.moveTo(x, 4);
    // Once the server reports the pointer there, what the move caused has been sent to us.
    ASSERT_TRUE(runUntil(
        [&] {
          const auto reading = connection->queryPointer();
          return reading && reading->rootX == x && reading->rootY == 4;
        },
        1));
    connection->dispatchPending();
    EXPECT_FALSE(fan->pointer().followsAllMotion()) << "at " << x << ", 4";
  }
  EXPECT_FALSE(fan->state().arming());

  desktop.moveTo(300, 2);
  ASSERT_TRUE(runUntil([&] { return fan->state().arming(); }, 1));
  EXPECT_TRUE(fan->pointer().followsAllMotion());
  desktop.moveTo(320, 4);
  ASSERT_TRUE(runUntil([&] { return !fan->state().arming(); }, 1));
  EXPECT_TRUE(runUntil([&] { return !fan->pointer().followsAllMotion(); }, 10));
  EXPECT_FALSE(fan->state().expanded());
}

// The frontmost application's window, as the window manager reports it, filling the screen.
class FullScreenWindow {
 public:
  FullScreenWindow() {
    if (display_ == nullptr) {
      return;
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                  unsigned(DisplayWidth(display_, screen)),
                                  unsigned(DisplayHeight(display_, screen)), 0, 0, 0);
    setLongs(window_, "_NET_WM_STATE", XA_ATOM,
             {long(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False))});
    setLongs(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(window_)});
  }
  ~FullScreenWindow() {
    if (display_ != nullptr) {
      setLongs(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW, {0});
      XDestroyWindow(display_, window_);
      XCloseDisplay(display_);
    }
  }
  FullScreenWindow(const FullScreenWindow&) = delete;
  FullScreenWindow& operator=(const FullScreenWindow&) = delete;

  bool connected() const { return display_ != nullptr; }
  void belongTo(long processId) { setLongs(window_, "_NET_WM_PID", XA_CARDINAL, {processId}); }

 private:
  void setLongs(Window window, const char* name, Atom type, std::vector<long> values) {
    XChangeProperty(display_, window, XInternAtom(display_, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    XSync(display_, False);
  }

  Display* display_ = XOpenDisplay(nullptr);
  Window window_ = 0;
};

TEST_F(PointerEdgeHoverTest, AFullScreenApplicationKeepsTheEdgeQuietUntilThePointerComesBack) {
  FullScreenWindow frontmost;
  ASSERT_TRUE(frontmost.connected());
  frontmost.belongTo(4242);

  desktop.moveTo(640, 0);
  ASSERT_TRUE(runUntil([&] { return fan->pointer().atEdge(); }, 10));
  spin(0.7);  // a fixed wait: past the hover delay, the fan must not arm or open
  EXPECT_FALSE(fan->state().arming());
  EXPECT_FALSE(fan->state().expanded());

  // Our own window in front: the test is skipped, but only on a fresh entry into the band.
  frontmost.belongTo(getpid());
  desktop.moveTo(641, 0);
  spin(0.2);  // a fixed wait: no fresh entry, so the band must not arm
  EXPECT_FALSE(fan->state().arming());
  desktop.moveTo(641, 300);
  ASSERT_TRUE(runUntil([&] { return !fan->pointer().atEdge(); }, 10));
  desktop.moveTo(640, 0);
  EXPECT_TRUE(runUntil([&] { return fan->state().arming() || fan->state().expanded(); }, 1));
}

}  // namespace
}  // namespace brindlet
