/*
 * Drives one ShellState through writer objects bound to it and reads the outcome back from the
 * state itself. The tests settle three rules: what a collapse resets, what keeps an open fan from
 * being dismissed, and what holds the panel up. GoogleTest builds the fixture anew for each test,
 * so no flag carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "ShellState.h"

namespace brindlet {
namespace {

class ShellStateTest : public ::testing::Test {
 protected:
  // Declared before the writers, since members are built in order and each writer is handed this
  // state.
  ShellState state;
  ShellState::FanWriter fan{state};
  ShellState::DragWriter drag{state};
  ShellState::ArmingWriter arming{state};
  ShellState::DropWriter drop{state};
  ShellState::TrayWriter tray{state};
};

TEST_F(ShellStateTest, CollapseClosesTheFanAndEndsWhatItHeld) {
  fan.setExpanded(true);
  fan.setPinned(true);
  fan.setPreviewing(true);
  fan.setComposing(true);
  fan.setKeyboardAccess(true);
  drag.setDragging(true);

  fan.collapse();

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
  fan.setExpanded(true);
  EXPECT_TRUE(state.mayDismiss());

  const std::vector<std::pair<const char*, std::function<void(bool)>>> holds = {
      {"pinned", [&](bool on) { fan.setPinned(on); }},
      {"dragging", [&](bool on) { drag.setDragging(on); }},
      {"previewing", [&](bool on) { fan.setPreviewing(on); }},
      {"composing", [&](bool on) { fan.setComposing(on); }},
      {"drop hovering", [&](bool on) { drop.setDropHovering(on); }},
      {"popup open", [&](bool on) { tray.setTrayOpen(on); }},
  };
  // Each hold is released before the next is set, and the second check shows that a released hold
  // leaves nothing behind.
  for (const auto& [name, set] : holds) {
    set(true);
    EXPECT_FALSE(state.mayDismiss()) << name;
    set(false);
    EXPECT_TRUE(state.mayDismiss()) << name;
  }
  arming.setArming(true);
  drop.setDropArmed(true);
  EXPECT_TRUE(state.mayDismiss()) << "arming and an armed target that is not hovered do not hold";
}

TEST_F(ShellStateTest, EdgeHoverOrAnArmedDropHoldsThePanelUp) {
  EXPECT_FALSE(state.holdsPanelUp());
  arming.setArming(true);
  EXPECT_TRUE(state.holdsPanelUp());
  // Arming is cleared first, so the armed drop has to hold the panel by itself.
  arming.setArming(false);
  drop.setDropArmed(true);
  EXPECT_TRUE(state.holdsPanelUp());
}

}  // namespace
}  // namespace brindlet
