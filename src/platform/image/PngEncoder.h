#pragma once

// Platform-internal: a fast PNG writer for 8-bit RGB and RGBA pixels. Each row gets the "Sub"
// filter (one subtraction per byte, and most of what adaptive filtering gains on photos and
// screenshots) and zlib runs at level 1. gdk-pixbuf's own writer tries every filter on every
// row, which makes it several times slower for large images.

#include <cstdint>
#include <optional>
#include <vector>

namespace brindlet {

struct PixelRows {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int rowStride = 0;  // bytes from one row to the next
  int channels = 3;   // 3 (RGB) or 4 (RGBA, not premultiplied)
};

std::optional<std::vector<std::uint8_t>> encodePng(const PixelRows& rows);

}  // namespace brindlet
