#pragma once

// While the fan is closed and nothing is held, far-away motion changes nothing: edge hover
// needs only the pointer's arrival near the top of a screen. These are the strips where it
// must be followed closely, and when it is far enough from them to stop.

#include <span>
#include <vector>

#include "Desktop.h"

namespace brindlet::fan {

// One strip along the top of each screen, deeper than the edge band, so the arrival is seen
// before the pointer reaches the band.
std::vector<Rect> edgeWatchZones(std::span<const Screen> screens);
// True when the pointer is clear of every strip by a margin, so following it closely can stop
// without stopping and starting again at each small move along a strip's border.
bool farFromEdgeWatch(Point global, std::span<const Screen> screens);

}  // namespace brindlet::fan
