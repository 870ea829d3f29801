/*
 * Places the fan's panel and decides from pointer positions when it stays open or a drop is armed,
 * as functions without state. Global y grows upwards, so the bands at a screen's top test for y at
 * or above a limit. Cards lie in page points, so keepOpenAtPointer converts the pointer with
 * toPagePoint before asking hitsCard.
 */
#include "FanGeometry.h"

#include <algorithm>
#include <cmath>

namespace brindlet::fan {

bool hitsCard(Point page, std::span<const CardHitArea> areas) {
  return std::any_of(areas.begin(), areas.end(), [&](const CardHitArea& area) {
    const double dx = page.x - area.centre.x;
    const double dy = page.y - area.centre.y;
    const double cosine = std::cos(area.angle);
    const double sine = std::sin(area.angle);
    // Rotates the offset back into the card's own axes, where the card is an upright box. At a
    // quarter turn (cosine 0, sine 1) the offset 0, 30 becomes u = 30, v = 0.
    const double u = cosine * dx + sine * dy;
    const double v = cosine * dy - sine * dx;
    return std::abs(u) <= area.size.width / 2 + kCardMargin &&
           std::abs(v) <= area.size.height / 2 + kCardMargin;
  });
}

PagePoint toPagePoint(Point global, const Rect& panelFrame, const Rect& viewFrame) {
  const double x = global.x - panelFrame.x - viewFrame.x;
  const double y = global.y - panelFrame.y - viewFrame.y;
  // Containment is judged before the flip, half-open like the view's own bounds test.
  const bool inside = x >= 0 && x < viewFrame.width && y >= 0 && y < viewFrame.height;
  // The point is filled in even when it lies outside the view; keepOpenAtPointer relies on that
  // and ignores the flag.
  return {{x, viewFrame.height - y}, inside};
}

bool inTopBand(Point global, const Rect& screenFrame, const Rect& visibleFrame) {
  return global.x >= screenFrame.minX() && global.x <= screenFrame.maxX() &&
         global.y >= visibleFrame.maxY() - kTopBandDepth && global.y <= screenFrame.maxY();
}

bool keepOpenAtPointer(const KeepOpenInputs& inputs) {
  if (inputs.previewing || inputs.composing || inputs.dropHovering) {
    return true;
  }
  if (inputs.buttons != 0) {
    return true;
  }
  const auto page = toPagePoint(inputs.pointer, inputs.panelFrame, inputs.viewFrame);
  if (hitsCard(page.point, inputs.cards)) {
    return true;
  }
  return inTopBand(inputs.pointer, inputs.screenFrame, inputs.visibleFrame);
}

Rect panelFrame(const Rect& screenFrame, const Rect& visibleFrame, bool previewing) {
  const double height = previewing ? std::min(visibleFrame.height, kMaxPreviewHeight) : kFanHeight;
  return {screenFrame.minX(), visibleFrame.maxY() - height, screenFrame.width, height};
}

std::optional<std::size_t> screenAtPointer(std::span<const Rect> screenFrames, Point global) {
  for (std::size_t index = 0; index < screenFrames.size(); ++index) {
    const Rect& frame = screenFrames[index];
    // The right edge is excluded so that neighbours do not both claim it, but the top row counts;
    // for stacked screens the shared row goes to the first in the list.
    if (global.x >= frame.minX() && global.x < frame.maxX() && global.y >= frame.minY() &&
        global.y <= frame.maxY()) {
      return index;
    }
  }
  return std::nullopt;
}

double dismissDelay(double secondsUntilPeekEnds) {
  // NaN needs its own test: comparisons with it are false, so std::max would return it.
  if (std::isnan(secondsUntilPeekEnds)) {
    return kShortestDismissDelay;
  }
  return std::max(secondsUntilPeekEnds, kShortestDismissDelay);
}

bool inEdgeBand(Point global, const Rect& screenFrame) {
  return global.y >= screenFrame.maxY() - kEdgeBandDepth;
}

bool inDropArmBand(Point global, const Rect& screenFrame) {
  return global.y >= screenFrame.maxY() - kDropArmDepth;
}

Rect dropEdgeBand(const Rect& screenFrame, const Rect& visibleFrame) {
  // With a screen top of 900 and a visible top of 875 the band starts at 875, or lower if
  // kDropArmDepth exceeds 25, but not below the screen.
  const double bottom = std::max(screenFrame.minY(),
                                 std::min(visibleFrame.maxY(), screenFrame.maxY() - kDropArmDepth));
  return {screenFrame.minX(), bottom, screenFrame.width, screenFrame.maxY() - bottom};
}

bool beyondDropDisarm(Point global, const Rect& visibleFrame) {
  return global.y < visibleFrame.maxY() - kDropDisarmDistance;
}

}  // namespace brindlet::fan
