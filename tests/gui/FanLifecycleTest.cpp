// The fan opening and closing on real timers: peeks, the delayed hide after a collapse, sleep,
// and what the dismissal timer finds when it fires.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FanDelegateFixture.h"
#include "MainQueue.h"
#include "NotePanel.h"
#include "SessionStore.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::FanDelegate;
using testing::runUntil;
using testing::spin;

class FanLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page never becomes ready, so its own card reports cannot interfere.
    fan.recordPagePosts(false);
    fan.desktop().standInPointer([this] { return pointer; }, [this] { return buttons; });
    // Testing mode opens the fan at start-up.
    fan->fan().collapse();
    ASSERT_TRUE(runUntil([&] { return !panel().isVisible(); }, 2));
  }

  NotePanel& panel() { return *fan->fan().panel(); }

  // One note card at a page position of the fan.
  std::string reportCard(double x, double y) {
    if (!note) {
      note = fan->stores().notes().addText("a card", "0").id;
    }
    fan->surfaces().updateMaterials(json::array({{{"id", *note},
                                                  {"x", x},
                                                  {"y", y},
                                                  {"width", 150},
                                                  {"height", 116},
                                                  {"angle", -4},
                                                  {"opacity", 1}}}));
    return *note;
  }

  FanDelegate fan{FanDelegate::Mode::testing};
  Point pointer{640, 10};  // low on the screen: off every card, far below the top band
  unsigned buttons = 0;
  std::optional<std::string> note;
};

TEST_F(FanLifecycleTest, APeekDuringAPeekClosesFourSecondsAfterTheLatestArrival) {
  fan->fan().reveal(false, true);
  spin(2.0);  // pacing: the second arrival two seconds into the first peek
  fan->fan().reveal(false, true);
  const double latest = MainQueue::now();

  ASSERT_TRUE(runUntil([&] { return !fan->state().expanded(); }, 6));
  const double openFor = MainQueue::now() - latest;
  EXPECT_GT(openFor, 3.9);
  EXPECT_LT(openFor, 4.6);
  EXPECT_TRUE(runUntil([&] { return !panel().isVisible(); }, 1));
}

TEST_F(FanLifecycleTest, TheHideAfterACollapseRunsOnlyIfNoRevealCameInBetween) {
  for (const bool revealAgain : {true, false}) {
    SCOPED_TRACE(revealAgain ? "revealed 0.1 s after the collapse" : "left collapsed");
    fan->fan().reveal(false, false);
    reportCard(200, 100);
    ASSERT_EQ(fan->surfaces().materialViewCount(), 1u);

    fan->fan().collapse();
    spin(0.1);  // pacing: a reveal within the hide delay of the collapse
    if (revealAgain) {
      fan->fan().reveal(false, false);
    }
    spin(0.4);  // a fixed wait: past the hide delay, which is the behaviour (the panel must not
                // stay unless revealed)
    EXPECT_EQ(panel().isVisible(), revealAgain);
    EXPECT_EQ(fan->surfaces().materialViewCount(), revealAgain ? 1u : 0u);
  }
}

TEST_F(FanLifecycleTest, SleepCollapsesAPinnedFan) {
  fan->fan().pinNotes();
  ASSERT_TRUE(fan->state().pinned());
  ASSERT_TRUE(panel().isVisible());

  fan->fan().willSleep();
  EXPECT_FALSE(fan->state().expanded());
  EXPECT_FALSE(fan->state().pinned());
  EXPECT_TRUE(panel().ignoresMouseEvents());
  EXPECT_TRUE(runUntil([&] { return !panel().isVisible(); }, 1));
}

TEST_F(FanLifecycleTest, TheDismissalTimerAsksThePointerAndButtonsWhenItFires) {
  const auto screen = Screens::main();
  ASSERT_TRUE(screen);
  const double visibleTop = screen->visibleFrame.maxY();
  struct Case {
    const char* name;
    Point pointer;
    unsigned buttons;
    bool staysOpen;
  };
  // The card sits 300 points below the top of the page, under the top band.
  const Case cases[] = {
      {"away from cards and band", {640, 10}, 0, false},
      {"a button held", {640, 10}, 1, true},
      {"in the top band", {640, visibleTop - 100}, 0, true},
      {"on the card", {400, visibleTop - 300}, 0, true},
      {"beside the card", {400 + 75 + 20, visibleTop - 300}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fan->fan().reveal(false, false);
    reportCard(400, 300);
    pointer = c.pointer;
    buttons = c.buttons;
    fan->fan().scheduleDismiss();
    spin(0.7);  // a fixed wait: past the dismissal delay, which is the behaviour
    EXPECT_EQ(fan->state().expanded(), c.staysOpen);
  }
}

// Click-through follows the page's report at once: nothing moves the pointer here.
TEST_F(FanLifecycleTest, AReportedCardTakesClicksUnderAPointerThatStaysStill) {
  const auto screen = Screens::main();
  ASSERT_TRUE(screen);
  fan->fan().pinNotes();
  pointer = {400, screen->visibleFrame.maxY() - 300};
  fan->surfaces().updateMaterials(json::array());
  ASSERT_TRUE(panel().ignoresMouseEvents());

  reportCard(400, 300);
  EXPECT_FALSE(panel().ignoresMouseEvents()) << "the card under the pointer lets clicks through";
  fan->surfaces().updateMaterials(json::array());
  EXPECT_TRUE(panel().ignoresMouseEvents()) << "the pointer's place keeps the clicks";
}

}  // namespace
}  // namespace brindlet
