/*
 * Looks up the work area around a point, falling back step by step so that visibleFrameAt still
 * has an answer when no screen is found.
 */
#include "VisibleFrame.h"

namespace brindlet {

std::optional<Rect> visibleFrameHolding(Desktop& desktop, Point point) {
  for (const Screen& screen : desktop.screens()) {
    // The test uses the whole frame, so a point over a panel or dock still finds its screen.
    if (screen.frame.contains(point)) {
      return screen.visibleFrame;
    }
  }
  return std::nullopt;
}

Rect visibleFrameAt(Desktop& desktop, Point point, const std::optional<Screen>& fallback,
                    const Rect& otherwise) {
  if (auto visible = visibleFrameHolding(desktop, point)) {
    return *visible;
  }
  if (fallback) {
    return fallback->visibleFrame;
  }
  if (auto main = desktop.mainScreen()) {
    return main->visibleFrame;
  }
  return otherwise;
}

}  // namespace brindlet
