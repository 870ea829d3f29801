#pragma once

// Where a window of ours may lie around a point: the visible frame (the work area, without
// panels and docks) of the screen there.

#include <optional>

#include "Desktop.h"

namespace brindlet {

// The visible frame of the first screen whose frame holds `point`.
std::optional<Rect> visibleFrameHolding(Desktop& desktop, Point point);
// The same; off every screen, the visible frame of `fallback` (the fan's screen), else of the
// main screen, else `otherwise`.
Rect visibleFrameAt(Desktop& desktop, Point point, const std::optional<Screen>& fallback,
                    const Rect& otherwise);

}  // namespace brindlet
