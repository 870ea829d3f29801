/*
 * Answers pointer questions from the desktop's current readings: screenHolding finds the screen
 * under a point, and the hover and drop decisions then test the point against that screen's
 * frames. EdgeHover remembers between calls whether the pointer was in the band; trackDropArming
 * keeps nothing and takes its state as arguments.
 */
#include "PointerDecisions.h"

#include <vector>

#include "FanGeometry.h"

namespace brindlet::fan {

std::optional<Screen> screenHolding(Desktop& desktop, Point global) {
  const auto screens = desktop.screens();
  std::vector<Rect> frames;
  frames.reserve(screens.size());
  for (const auto& screen : screens) {
    frames.push_back(screen.frame);
  }
  // The frames keep the order of the screens, so the index found in one list fits the other.
  const auto index = screenAtPointer(frames, global);
  return index ? std::optional<Screen>(screens[*index]) : std::nullopt;
}

std::optional<Screen> activeScreen(Desktop& desktop, const std::optional<Screen>& current) {
  if (current) {
    return current;
  }
  if (auto main = desktop.mainScreen()) {
    return main;
  }
  const auto screens = desktop.screens();
  return screens.empty() ? std::nullopt : std::optional<Screen>(screens.front());
}

std::optional<Screen> shortcutScreen(Desktop& desktop, const std::optional<Screen>& current) {
  auto target = screenHolding(desktop, desktop.mouseLocation());
  if (!target) {
    target = desktop.mainScreen();
  }
  if (!target) {
    target = current;
  }
  if (!target) {
    const auto screens = desktop.screens();
    if (!screens.empty()) {
      target = screens.front();
    }
  }
  return target;
}

bool canReveal(Desktop& desktop, const Screen& screen, bool dragging) {
  if (desktop.pressedMouseButtons() != 0 || dragging) {
    return false;
  }
  return !desktop.otherApplicationFillsScreen(screen.frame);
}

EdgeHover::Decision EdgeHover::move(Desktop& desktop, Point location, bool dragging) {
  const auto screen = screenHolding(desktop, location);
  if (!screen) {
    // A point on no screen counts as outside the band, so coming back is a fresh entry.
    previousEdge_ = false;
    return {Step::cancelArming, std::nullopt};
  }
  const bool inBand = inEdgeBand(location, screen->frame);
  Decision decision;
  if (!inBand) {
    decision.step = Step::cancelArming;
  } else if (!previousEdge_ && canReveal(desktop, *screen, dragging)) {
    decision = {Step::startArming, screen};
  }
  // Recorded even when the reveal was refused: letting go of a button inside the band does not
  // arm, the pointer must leave and enter again.
  previousEdge_ = inBand;
  return decision;
}

void EdgeHover::pointerAt(Desktop& desktop, Point location) {
  const auto screen = screenHolding(desktop, location);
  previousEdge_ = screen && inEdgeBand(location, screen->frame);
}

DropDecision trackDropArming(Desktop& desktop, Point location, bool dragCountChanged, bool armed,
                             bool hovering) {
  const auto screen = screenHolding(desktop, location);
  if (!screen || (!dragCountChanged && !armed)) {
    return {};
  }
  if (inDropArmBand(location, screen->frame)) {
    return {DropStep::arm, screen, true, true};
  }
  // Between the arm band and the disarm limit nothing changes, and a hovering drop keeps the
  // target armed.
  if (armed && !hovering && beyondDropDisarm(location, screen->visibleFrame)) {
    return {DropStep::disarm, std::nullopt, false, false};
  }
  return {};
}

}  // namespace brindlet::fan
