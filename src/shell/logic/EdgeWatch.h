#pragma once

// While the fan is closed and nothing is held, motion changes nothing until the pointer reaches
// a screen's edge band: edge hover needs only that arrival. These are the strips that report it,
// and when the pointer is clear of them, so that following it closely can stop.

#include <span>
#include <vector>

#include "Desktop.h"

namespace brindlet::fan {

// One strip along the top of each screen holding exactly the pixel rows of its edge band: the
// rows just under it, where tabs and menus are, are left unwatched.
std::vector<Rect> edgeWatchZones(std::span<const Screen> screens);
// True unless the pointer is in a strip or on the row just under one: that row is left to the
// next motion's decision, so a pixel's rounding can never show a strip under the pointer.
bool farFromEdgeWatch(Point global, std::span<const Screen> screens);

}  // namespace brindlet::fan
