#pragma once

// Where a floating note opens, how large it is, how it grows and shrinks, and how faint it
// may get. Points, bottom-left origin.

#include <optional>

#include "Geometry.h"

namespace brindlet::floats {

constexpr int kMostOpen = 8;
constexpr double kCornerRadius = 14;

// A text note, or an image note with its pixel size when the store knows it.
Size windowSize(bool isText, std::optional<int> width, std::optional<int> height);

// 0, 26, 52, 78, 104, then 0 again, by the number of floats already open.
double cascadeOffset(int openCount);

// Centred below the top of the visible frame, cascaded, kept inside its margins; on a frame
// too small for both margins the right and top ones win.
Point windowOrigin(const Rect& visibleFrame, Size size, double cascade);

// One grow (delta > 0) or shrink step about the frame's centre, each side clamped on its own.
Rect resizedFrame(const Rect& frame, double delta);

double clampedOpacity(double opacity);

}  // namespace brindlet::floats
