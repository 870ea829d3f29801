#pragma once

// Thumbnails as PNG data URIs ("data:image/png;base64,..."), scaled down so the longer side is
// at most maxEdge pixels (never enlarged), with the image's embedded orientation applied.
// Decoding goes through Image, so oversized images are refused the same way (see Image.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brindlet {

constexpr int kThumbnailMaxEdge = 560;     // note thumbnails
constexpr int kFullPreviewMaxEdge = 2560;  // the full preview when the original cannot be sent

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size a w×h image gets when fitted into maxEdge: halves round away from zero, never below
// 1, never enlarged. Nothing for an empty image.
std::optional<PixelSize> thumbnailSize(int width, int height, int maxEdge);

// Nothing when the data cannot be read as an image (any format gdk-pixbuf knows); an empty
// string when it was read but could not be encoded.
std::optional<std::string> thumbnailDataURIFromFile(const std::string& path, int maxEdge);
std::optional<std::string> thumbnailDataURIFromBytes(std::span<const std::uint8_t> bytes,
                                                     int maxEdge);

// The same, with "cannot be read" folded into the empty string.
std::string encodeThumbnailDataURI(const std::string& path, int maxEdge);
std::string encodeThumbnailDataURI(std::span<const std::uint8_t> bytes, int maxEdge);

// Width and height from a PNG header; nothing when the bytes are not a PNG.
std::optional<PixelSize> pngSize(std::span<const std::uint8_t> bytes);

}  // namespace brindlet
