#pragma once

// A picture's size in pixels: the size it gets when fitted into a square (what decoding at a
// fitting size and thumbnails both go by), and the size a PNG header declares.

#include <cstdint>
#include <optional>
#include <span>

namespace brindlet {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size a w×h image gets when fitted into maxEdge: halves round away from zero, never below
// 1, never enlarged. Nothing for an empty image.
std::optional<PixelSize> thumbnailSize(int width, int height, int maxEdge);

// Width and height from a PNG header; nothing when the bytes are not a PNG.
std::optional<PixelSize> pngSize(std::span<const std::uint8_t> bytes);

}  // namespace brindlet
