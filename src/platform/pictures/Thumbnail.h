#pragma once

// Thumbnails as PNG data URIs ("data:image/png;base64,..."), scaled down so the longer side is
// at most maxEdge pixels (never enlarged), with the image's embedded orientation applied.
// Decoding goes through Image, so oversized images are refused the same way (see Image.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ImageLimits.h"
#include "PixelSize.h"

namespace brindlet {

// Nothing when the data cannot be read as an image (any format gdk-pixbuf knows); an empty
// string when it was read but could not be encoded.
std::optional<std::string> thumbnailDataURIFromFile(const std::string& path, int maxEdge);
std::optional<std::string> thumbnailDataURIFromBytes(std::span<const std::uint8_t> bytes,
                                                     int maxEdge);

// The same, with "cannot be read" folded into the empty string.
std::string encodeThumbnailDataURI(const std::string& path, int maxEdge);
std::string encodeThumbnailDataURI(std::span<const std::uint8_t> bytes, int maxEdge);

}  // namespace brindlet
