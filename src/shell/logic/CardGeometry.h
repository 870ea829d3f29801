#pragma once

// Value types of the fan rules, free of any display library. Global positions use one space whose
// origin is the bottom-left corner of the primary screen, y growing upwards; page positions are
// measured from the top-left corner of the fan's web view, y growing downwards.

#include "Geometry.h"

namespace brindlet::fan {

// The shared display-free value types.
using brindlet::Point;
using brindlet::Rect;
using brindlet::Size;

// A card as the page reported it: centre in page points, unrotated size, clockwise angle in
// radians.
struct CardHitArea {
  Point centre;
  Size size;
  double angle = 0;
  bool operator==(const CardHitArea&) const = default;
};

}  // namespace brindlet::fan
