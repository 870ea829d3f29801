#pragma once

// The scenario's first stretch: the first view and the icons, hovering and clicking the first
// card, copying, the clipboard-intake check, removal, a note's arrival, the 30-note capacity,
// the card geometry, clipping and blur, up to the glass snapshot. It starts on the two seed
// notes and leaves the 30 newest of 35 text notes.

#include "Geometry.h"
#include "Task.h"

namespace brindlet {

class SmokeRun;

Task<> smokeFirstView(SmokeRun& run);

// A point of the page (CSS pixels from the top-left of a view filling its window) in window
// coordinates (from the bottom-left).
Point windowPointOfPage(Point page, double viewHeight);

}  // namespace brindlet
