#pragma once

// The sample picture a testing run seeds its image note with.

#include <optional>

#include "Image.h"

namespace brindlet {

// 480 × 300: a blue-grey field with a dark teal triangle standing on its bottom edge (corners
// (0, 0), (200, 260), (480, 0) with the origin at the bottom-left corner).
std::optional<Image> drawSampleImage();  // nothing when out of memory

}  // namespace brindlet
