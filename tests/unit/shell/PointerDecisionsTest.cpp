/*
 * Checks the decisions made from the pointer's place: which screen is meant, when a hover at the
 * top edge starts arming, whether the fan may be revealed, and when a drag arms or disarms a drop.
 * The decisions read a fake desktop, which the tests set up by hand. EdgeHover remembers between
 * calls whether the pointer was at the edge, so the order of its moves matters; trackDropArming
 * instead receives its state as arguments.
 */
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "PointerDecisions.h"

namespace brindlet::fan {
namespace {

using testing::FakeDesktop;
using Step = EdgeHover::Step;

// GoogleTest builds a new fixture for each test, so changes to the pointer, buttons or main screen
// do not leak into the next one.
class PointerDecisionsTest : public ::testing::Test {
 protected:
  // As the tests use them, screen "0" lies left of x = 1280 and screen "1" starts there; y grows
  // upwards and both have their top edge at 800.
  void SetUp() override { desktop.allScreens = testing::twoScreens(); }
  FakeDesktop desktop;
};

TEST_F(PointerDecisionsTest, ScreensAreChosenByPointerThenMainThenFirst) {
  // Sideways the right-hand border belongs to the neighbour, but the top border belongs to the
  // screen itself. Without the second rule a pointer pushed fully up, at y = 800, would be on no
  // screen.
  EXPECT_EQ(screenHolding(desktop, {1280, 799})->displayID, "1") << "a shared edge goes right";
  EXPECT_EQ(screenHolding(desktop, {1279.5, 800})->displayID, "0") << "the top edge counts";
  EXPECT_FALSE(screenHolding(desktop, {-1, 10}).has_value());

  desktop.mainIndex = 1;
  EXPECT_EQ(activeScreen(desktop, std::nullopt)->displayID, "1");
  EXPECT_EQ(activeScreen(desktop, desktop.allScreens[0])->displayID, "0") << "its own first";
  desktop.mainIndex.reset();
  EXPECT_EQ(activeScreen(desktop, std::nullopt)->displayID, "0");

  // The main screen is still unset from above, which is what lets this case reach the fan's own
  // screen.
  desktop.pointer = {-50, -50};
  EXPECT_EQ(shortcutScreen(desktop, desktop.allScreens[1])->displayID, "1")
      << "off every screen and no main: the fan's own";
  desktop.pointer = {1500, 10};
  EXPECT_EQ(shortcutScreen(desktop, desktop.allScreens[0])->displayID, "1");
}

TEST_F(PointerDecisionsTest, EdgeHoverStartsOnlyOnAFreshEntryIntoTheTopBand) {
  EdgeHover hover;
  // One EdgeHover runs through the whole sequence. At a top edge of 800, y = 798.5 is still in the
  // band and 797.9 is outside; leaving there is what makes the arrival at 1400 a fresh entry.
  EXPECT_EQ(hover.move(desktop, {300, 500}, false).step, Step::cancelArming);
  const auto entry = hover.move(desktop, {300, 799}, false);
  EXPECT_EQ(entry.step, Step::startArming);
  EXPECT_EQ(entry.screen->displayID, "0");
  EXPECT_EQ(hover.move(desktop, {310, 798.5}, false).step, Step::none) << "staying is no entry";
  EXPECT_EQ(hover.move(desktop, {310, 797.9}, false).step, Step::cancelArming);
  EXPECT_EQ(hover.move(desktop, {1400, 800}, false).step, Step::startArming);
  // Forgets that the pointer was at the edge, so the very same position counts as an entry again.
  hover.reset();
  EXPECT_EQ(hover.move(desktop, {1400, 800}, false).step, Step::startArming);
}

// While the fan is open the pointer cannot arm, yet where it goes decides whether its next
// arrival at the edge is fresh: one jump away and back arms again, staying there does not.
TEST_F(PointerDecisionsTest, WhereThePointerWentWhileItCouldNotArmDecidesTheNextEntry) {
  EdgeHover hover;
  ASSERT_EQ(hover.move(desktop, {300, 800}, false).step, Step::startArming);
  // pointerAt records where the pointer is without returning a step, so it can end or begin a stay
  // at the edge while nothing may arm.
  hover.pointerAt(desktop, {300, 400});
  EXPECT_FALSE(hover.atEdge());
  EXPECT_EQ(hover.move(desktop, {300, 800}, false).step, Step::startArming) << "jumped back";

  // Recorded inside the band, on the other screen, so the move that follows finds the pointer
  // already there and arms nothing.
  hover.pointerAt(desktop, {1400, 799.5});
  EXPECT_TRUE(hover.atEdge());
  EXPECT_EQ(hover.move(desktop, {1410, 800}, false).step, Step::none) << "never left the band";
  hover.pointerAt(desktop, {-50, 800});
  EXPECT_FALSE(hover.atEdge()) << "off every screen";
}

TEST_F(PointerDecisionsTest, NothingOpensOverAFullScreenWindowWithAButtonHeldOrWhileDragging) {
  struct Case {
    const char* name;
    unsigned buttons;
    bool dragging;
    bool filled;
    // Serves two checks: canReveal must return it, and a fresh entry at the edge must start arming
    // exactly when it is true.
    bool reveals;
  };
  const Case cases[] = {
      {"plain", 0, false, false, true},
      {"button held", 1, false, false, false},
      {"dragging out", 0, true, false, false},
      {"another application full screen", 0, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by all rows of the loop, so the buttons and the filled screens are set
    // anew each time.
    desktop.buttons = c.buttons;
    desktop.filledScreens.clear();
    if (c.filled) {
      desktop.filledScreens.push_back(desktop.allScreens[0].frame);
    }
    EXPECT_EQ(canReveal(desktop, desktop.allScreens[0], c.dragging), c.reveals);
    // A new object per row makes the move to y = 800 a fresh entry; with a reused one the later
    // rows would see a stay and never arm.
    EdgeHover hover;
    EXPECT_EQ(hover.move(desktop, {10, 800}, c.dragging).step == Step::startArming, c.reveals);
    // Still at the edge afterwards: a later arrival does not count as fresh.
    EXPECT_TRUE(hover.atEdge());
  }
  desktop.filledScreens = {desktop.allScreens[0].frame};
  desktop.buttons = 0;
  EXPECT_TRUE(canReveal(desktop, desktop.allScreens[1], false)) << "only the covered screen";
}

TEST_F(PointerDecisionsTest, DropArmingFollowsTheDragCountTheBandAndTheDisarmDistance) {
  struct Case {
    const char* name;
    Point location;
    bool countChanged;
    bool armed;
    bool hovering;
    DropStep step;
    bool handled;
  };
  // With the top at 800, the band reaches down to and including 794, six below. Disarming needs
  // more than 250 below: 550 keeps the arming and 549.9 drops it, unless the drag is hovering. An
  // armed drag back in the band arms again without a new count, here on the screen under x = 1300.
  const Case cases[] = {
      {"no new drag", {100, 799}, false, false, false, DropStep::none, false},
      {"new drag at the top", {100, 794}, true, false, false, DropStep::arm, true},
      {"new drag below the band", {100, 793.9}, true, false, false, DropStep::none, false},
      {"armed, far below", {100, 549.9}, false, true, false, DropStep::disarm, false},
      {"armed, not far enough", {100, 550}, false, true, false, DropStep::none, false},
      {"armed, hovering", {100, 100}, false, true, true, DropStep::none, false},
      {"armed, back at the top", {1300, 800}, false, true, false, DropStep::arm, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decision = trackDropArming(desktop, c.location, c.countChanged, c.armed, c.hovering);
    EXPECT_EQ(decision.step, c.step);
    EXPECT_EQ(decision.handled, c.handled);
    // Only arming uses the new content up: below the band it stays new for the rest of the drag.
    EXPECT_EQ(decision.countSeen, c.step == DropStep::arm);
    // The screen is read only for an arming step, the one case where the test relies on the
    // decision carrying one.
    if (c.step == DropStep::arm) {
      EXPECT_EQ(decision.screen->displayID, c.location.x >= 1280 ? "1" : "0");
    }
  }
  EXPECT_FALSE(trackDropArming(desktop, {-5, 799}, true, false, false).countSeen)
      << "off every screen the count waits";
}

}  // namespace
}  // namespace brindlet::fan
