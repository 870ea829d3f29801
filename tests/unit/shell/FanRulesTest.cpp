// The fan's decisions on the shell state and a fake desktop: which screen it stands on, reveal,
// the peek, collapse, pin, the dismissal timer and the open shortcut.

#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "FanGeometry.h"
#include "FanRules.h"

namespace brindlet::fan {
namespace {

using testing::FakeDesktop;
using Step = FanRules::ShortcutStep;

// The rules write to state through a FanWriter and read screens, pointer and clock from desktop.
// Tests change those fields directly, so no real time passes.
class FanRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop.allScreens = testing::twoScreens();
    // The screens are 1280 wide and side by side, so x = 1500 is on display "1" and the later x =
    // 300 on display "0".
    desktop.pointer = {1500, 400};  // on the second screen
  }

  // Dereferences the active screen, so a call such as reveal or standOn must have chosen one
  // first.
  std::string standsOn() const { return rules.activeScreen()->displayID; }

  FakeDesktop desktop;
  ShellState state;
  // Declared last because it is built from state and desktop, and members are initialized in order
  // of declaration.
  FanRules rules{ShellState::FanWriter(state), desktop};
};

TEST_F(FanRulesTest, RevealOpensOnThePointersScreenAndAnOpenFanKeepsItsOwn) {
  rules.reveal(/*focus=*/true, /*peek=*/false);
  EXPECT_TRUE(state.expanded());
  EXPECT_TRUE(state.keyboardAccess());
  EXPECT_EQ(standsOn(), "1");

  desktop.pointer = {300, 400};
  rules.reveal(false, false);
  EXPECT_EQ(standsOn(), "1") << "an open fan keeps its screen";
  EXPECT_FALSE(state.keyboardAccess());

  // Without this collapse the fan would still count as open and keep its screen, so the fallback
  // to the main one would not be reached.
  rules.collapse();
  desktop.pointer = {-50, -50};
  desktop.mainIndex = 0;
  rules.reveal(false, false);
  EXPECT_EQ(standsOn(), "0") << "off every screen: the main one";
}

TEST_F(FanRulesTest, APeekKeepsTheScreenItsCallerChoseAndEndsAfterFourSeconds) {
  rules.standOn(desktop.allScreens[0]);
  rules.reveal(false, /*peek=*/true);
  EXPECT_EQ(standsOn(), "0");
  EXPECT_DOUBLE_EQ(rules.peekRemaining(), 4.0);
  EXPECT_DOUBLE_EQ(*rules.dismissDelay(), 4.0) << "the timer fires when the peek ends";

  // One second of the first peek is left; the second reveal starts a full four seconds again.
  desktop.clock += 3;
  rules.reveal(false, true);
  EXPECT_DOUBLE_EQ(rules.peekRemaining(), 4.0) << "the latest arrival counts";

  // Ten seconds into a four-second peek, the remainder is -6, so the delay falls back to its
  // minimum of 0.45.
  desktop.clock += 10;
  EXPECT_LT(rules.peekRemaining(), 0);
  EXPECT_DOUBLE_EQ(*rules.dismissDelay(), 0.45) << "after the peek: the shortest";
}

TEST_F(FanRulesTest, CollapseUnpinsAndPinHoldsTheFanOpen) {
  rules.reveal(false, false);
  rules.pin();
  EXPECT_TRUE(state.pinned());
  EXPECT_FALSE(rules.dismissDelay().has_value()) << "a pinned fan is never dismissed";

  // Set directly so that collapse has a preview to clear.
  ShellState::FanWriter(state).setPreviewing(true);
  rules.collapse();
  EXPECT_FALSE(state.expanded());
  EXPECT_FALSE(state.pinned());
  EXPECT_FALSE(state.previewing());
  EXPECT_FALSE(rules.dismissDelay().has_value()) << "nothing to dismiss once closed";
}

TEST_F(FanRulesTest, TheOpenPopupOrAHoveringDropHoldsTheDismissal) {
  rules.reveal(false, false);
  ASSERT_TRUE(rules.dismissDelay().has_value());
  ShellState::TrayWriter tray(state);
  ShellState::DropWriter drop(state);
  tray.setTrayOpen(true);
  EXPECT_FALSE(rules.dismissDelay().has_value());
  // The popup is closed again first, so that the drop is tested as a reason of its own.
  tray.setTrayOpen(false);
  drop.setDropHovering(true);
  EXPECT_FALSE(rules.dismissDelay().has_value());
}

TEST_F(FanRulesTest, TheShortcutClosesTheFanOnItsScreenAndMovesItFromAnother) {
  EXPECT_EQ(rules.shortcut(), Step::revealWithFocus) << "a closed fan opens";
  rules.reveal(true, false);
  EXPECT_EQ(rules.shortcut(), Step::collapse) << "open on the pointer's screen";

  desktop.pointer = {300, 400};
  EXPECT_EQ(rules.shortcut(), Step::revealWithFocus);
  // The screen has already changed when shortcut returns, before any further reveal.
  EXPECT_EQ(standsOn(), "0") << "moved to the pointer's screen";
}

TEST_F(FanRulesTest, AHiddenFanChoosesItsScreenAtThePointer) {
  rules.chooseScreenIfHidden();
  EXPECT_EQ(standsOn(), "1");
  rules.reveal(false, false);
  desktop.pointer = {300, 400};
  rules.chooseScreenIfHidden();
  EXPECT_EQ(standsOn(), "1") << "an open fan stays";
}

TEST_F(FanRulesTest, OneScreenIsChosenWithoutAskingWhereThePointerIs) {
  desktop.allScreens = {desktop.allScreens[1]};
  // With no main screen either, the only screen must be taken straight from the list.
  desktop.mainIndex = std::nullopt;
  rules.chooseScreenIfHidden();
  EXPECT_EQ(standsOn(), "1");
  rules.collapse();
  rules.reveal(false, false);
  EXPECT_EQ(standsOn(), "1");
  EXPECT_EQ(desktop.pointerReadings, 0);

  desktop.allScreens = testing::twoScreens();
  rules.collapse();
  desktop.pointer = {300, 400};
  rules.chooseScreenIfHidden();
  EXPECT_EQ(standsOn(), "0");
  EXPECT_GT(desktop.pointerReadings, 0);
}

}  // namespace
}  // namespace brindlet::fan
