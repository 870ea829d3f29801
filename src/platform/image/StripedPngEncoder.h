#pragma once

// Platform-internal: the same PNG as the fast writer makes (8-bit RGB or RGBA, "Sub" filter on
// every row, zlib level 1), with the rows cut into horizontal stripes compressed on several
// threads at once. Each stripe ends on a byte boundary (a sync flush) and the pieces are joined
// into one zlib stream, so any decoder reads the result as an ordinary PNG. Worth it for large
// images only: a copied screenshot or photo re-encoded at full size. Memory beyond the result
// stays small: stripes (no more than the cores) filter their rows a batch at a time, and the
// compressed pieces are released as they are copied into the result.

#include <cstdint>
#include <optional>
#include <vector>

#include "PngEncoder.h"

namespace brindlet {

// Below this many pixels one thread does the whole image.
constexpr std::int64_t kStripedPngMinPixels = 1'000'000;

std::optional<std::vector<std::uint8_t>> encodePngInStripes(const PixelRows& rows);

}  // namespace brindlet
