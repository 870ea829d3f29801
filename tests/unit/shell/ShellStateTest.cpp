#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ShellState.h"

namespace brindlet {
namespace {

class ShellStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.observe([this](const ShellState& seen, ShellChange change) {
      heard.push_back(change);
      expandedWhenHeard.push_back(seen.expanded());
    });
  }

  ShellState state;
  std::vector<ShellChange> heard;
  std::vector<bool> expandedWhenHeard;
};

TEST_F(ShellStateTest, ObserversHearEachChangeOnceAfterItIsMade) {
  state.setExpanded(true);
  state.setExpanded(true);
  state.setPinned(false);
  state.setCurrentScreen(Screen{{0, 0, 10, 10}, {0, 0, 10, 9}, "0", 1});
  state.setCurrentScreen(Screen{{0, 0, 10, 10}, {0, 0, 10, 9}, "0", 1});
  state.setCardHitAreas({{{1, 2}, {3, 4}, 0.5}});
  state.setLocale("en");
  state.setAppearance("paper");
  state.setLastError("Disk full");
  state.setLastError("Disk full");
  state.setLastError(std::nullopt);

  EXPECT_EQ(heard, (std::vector<ShellChange>{ShellChange::expanded, ShellChange::currentScreen,
                                             ShellChange::cardHitAreas, ShellChange::appearance,
                                             ShellChange::lastError, ShellChange::lastError}));
  EXPECT_TRUE(expandedWhenHeard.front());
  EXPECT_EQ(state.cardHitAreas().size(), 1U);
}

TEST_F(ShellStateTest, ObserversAreCalledInTheOrderTheyWereAdded) {
  std::vector<int> order;
  state.observe([&](const ShellState&, ShellChange) { order.push_back(2); });
  state.observe([&](const ShellState&, ShellChange) { order.push_back(3); });
  state.observe([&](const ShellState&, ShellChange) { order.push_back(4); });
  state.setArming(true);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
}

TEST_F(ShellStateTest, CollapseClosesTheFanAndEndsWhatItHeld) {
  state.setExpanded(true);
  state.setPinned(true);
  state.setPreviewing(true);
  state.setComposing(true);
  state.setKeyboardAccess(true);
  state.setDragging(true);
  heard.clear();

  state.collapse();

  EXPECT_FALSE(state.expanded());
  EXPECT_FALSE(state.pinned());
  EXPECT_FALSE(state.previewing());
  EXPECT_FALSE(state.composing());
  EXPECT_FALSE(state.keyboardAccess());
  EXPECT_TRUE(state.dragging()) << "a drag out goes on until it ends";
  EXPECT_EQ(heard.size(), 5U);
}

// Each hold on its own keeps an open fan from being dismissed.
TEST_F(ShellStateTest, DismissalWaitsForAnOpenFanThatNothingHolds) {
  EXPECT_FALSE(state.mayDismiss()) << "a closed fan has nothing to dismiss";
  state.setExpanded(true);
  EXPECT_TRUE(state.mayDismiss());

  const std::vector<std::pair<const char*, void (ShellState::*)(bool)>> holds = {
      {"pinned", &ShellState::setPinned},
      {"dragging", &ShellState::setDragging},
      {"previewing", &ShellState::setPreviewing},
      {"composing", &ShellState::setComposing},
      {"drop hovering", &ShellState::setDropHovering},
      {"popup open", &ShellState::setTrayOpen},
  };
  for (const auto& [name, set] : holds) {
    (state.*set)(true);
    EXPECT_FALSE(state.mayDismiss()) << name;
    (state.*set)(false);
    EXPECT_TRUE(state.mayDismiss()) << name;
  }
  state.setArming(true);
  state.setDropArmed(true);
  EXPECT_TRUE(state.mayDismiss()) << "arming and an armed target that is not hovered do not hold";
}

TEST_F(ShellStateTest, EdgeHoverOrAnArmedDropHoldsThePanelUp) {
  EXPECT_FALSE(state.holdsPanelUp());
  state.setArming(true);
  EXPECT_TRUE(state.holdsPanelUp());
  state.setArming(false);
  state.setDropArmed(true);
  EXPECT_TRUE(state.holdsPanelUp());
}

}  // namespace
}  // namespace brindlet
