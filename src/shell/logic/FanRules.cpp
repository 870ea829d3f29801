#include "FanRules.h"

#include <string>

#include "FanGeometry.h"
#include "PointerDecisions.h"

namespace brindlet::fan {
namespace {

// A screen without an id is the main one.
std::string idOf(const std::optional<Screen>& screen) {
  return screen && !screen->displayID.empty() ? screen->displayID : "main";
}

}  // namespace

std::optional<Screen> FanRules::activeScreen() const {
  return fan::activeScreen(desktop_, state_.currentScreen());
}

void FanRules::takeScreenAtPointer() {
  // A single screen is the only choice: asking the server where the pointer is would cost a
  // round trip for nothing (a copied picture's arrival would wait on it).
  if (auto screens = desktop_.screens(); screens.size() == 1) {
    write_.setCurrentScreen(std::move(screens.front()));
    return;
  }
  auto screen = screenHolding(desktop_, desktop_.mouseLocation());
  write_.setCurrentScreen(screen ? std::move(screen) : desktop_.mainScreen());
}

void FanRules::chooseScreenIfHidden() {
  if (!state_.expanded()) {
    takeScreenAtPointer();
  }
}

void FanRules::reveal(bool focus, bool peek) {
  if (!state_.expanded() && !peek) {
    takeScreenAtPointer();
  }
  write_.setExpanded(true);
  write_.setKeyboardAccess(focus);
  if (peek) {
    peekUntil_ = desktop_.now() + kPeekSeconds;
  }
}

FanRules::ShortcutStep FanRules::shortcut() {
  const auto target = shortcutScreen(desktop_, state_.currentScreen());
  if (state_.expanded() && idOf(target) == idOf(activeScreen())) {
    return ShortcutStep::collapse;
  }
  write_.setCurrentScreen(target);
  return ShortcutStep::revealWithFocus;
}

std::optional<double> FanRules::dismissDelay() const {
  if (!state_.mayDismiss()) {
    return std::nullopt;
  }
  return fan::dismissDelay(peekRemaining());
}

}  // namespace brindlet::fan
