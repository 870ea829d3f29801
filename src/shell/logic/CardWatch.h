#pragma once

// While the open fan lets clicks through, the pointer's arrival on a card must be seen however
// it comes: a warp makes no motion anywhere. These are the places to watch.

#include <span>
#include <vector>

#include "CardGeometry.h"

namespace brindlet::fan {

// How far inside the hit test's area the watched outline lies: a pointer within an outline is
// on a card whatever a pixel's rounding does.
inline constexpr double kCardWatchInset = 2;

// Each card's hit area (rotated, widened by the card margin, less the inset) as four corners in
// the global space. panelFrame is global; viewFrame is the web view's frame inside the panel.
std::vector<std::vector<Point>> cardWatchOutlines(std::span<const CardHitArea> cards,
                                                  const Rect& panelFrame, const Rect& viewFrame);

}  // namespace brindlet::fan
