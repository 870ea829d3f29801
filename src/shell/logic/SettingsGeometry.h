#pragma once

// Where the settings window drags by its edges, how far a drag may take it, and how tall it
// grows for its page. Frames are global points with the origin at the bottom left.

#include <optional>
#include <vector>

#include "Geometry.h"

namespace brindlet::settings {

inline constexpr double kWindowWidth = 420;
// The window's page and its material are both cut to this radius.
inline constexpr double kCornerRadius = 16;
inline constexpr double kInitialHeight = 442;

// A point of the window, x from its left edge and y from its top edge: true where the window
// itself takes the click for a drag, false where the page gets it. The top band of 40 points
// drags except for the hole of the page's own controls; below it, the side and bottom strips.
bool isDragZone(double x, double fromTop, Size window);

// The drag zones as rectangles in the same coordinates (x from the left, y from the top),
// not overlapping, for the window's input region.
std::vector<Rect> dragZoneRects(Size window);

// The window's origin for a drag that wants `proposed`: at least 80 points stay on the visible
// frame sideways and 40 at the bottom, and the top never rises above it.
Point clampDragOrigin(Point proposed, Size window, const Rect& visibleFrame);

// The frame for a page of content height `height`, or nothing when the window is within a
// point of it already.
std::optional<Rect> frameForContentHeight(const Rect& frame, const Rect& visibleFrame,
                                          double height);

// The frame of a new window centred on the visible frame.
Rect centeredFrame(Size window, const Rect& visibleFrame);

}  // namespace brindlet::settings
