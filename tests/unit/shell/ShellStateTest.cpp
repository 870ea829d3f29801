#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ShellState.h"

namespace brindlet {
namespace {

class ShellStateTest : public ::testing::Test {
 protected:
  ShellState state;
};

TEST_F(ShellStateTest, CollapseClosesTheFanAndEndsWhatItHeld) {
  state.setExpanded(true);
  state.setPinned(true);
  state.setPreviewing(true);
  state.setComposing(true);
  state.setKeyboardAccess(true);
  state.setDragging(true);

  state.collapse();

  EXPECT_FALSE(state.expanded());
  EXPECT_FALSE(state.pinned());
  EXPECT_FALSE(state.previewing());
  EXPECT_FALSE(state.composing());
  EXPECT_FALSE(state.keyboardAccess());
  EXPECT_TRUE(state.dragging()) << "a drag out goes on until it ends";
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
