/*
 * Turns a file or a byte buffer into a thumbnail in two steps, a decode that is given the size
 * limit and an encode to a data URI. The optional-returning pair does the work; the other pair
 * wraps it.
 */
#include "Thumbnail.h"

#include "Image.h"

namespace brindlet {

std::optional<std::string> thumbnailDataURIFromFile(const std::string& path, int maxEdge) {
  auto image = Image::decodeFileFitting(path, maxEdge);
  if (!image) {
    return std::nullopt;
  }
  return image->thumbnailDataURI(maxEdge);
}

std::optional<std::string> thumbnailDataURIFromBytes(std::span<const std::uint8_t> bytes,
                                                     int maxEdge) {
  auto image = Image::decodeFitting(bytes, maxEdge);
  if (!image) {
    return std::nullopt;
  }
  return image->thumbnailDataURI(maxEdge);
}

std::string encodeThumbnailDataURI(const std::string& path, int maxEdge) {
  // An unreadable image and a failed encoding both come out as an empty string here.
  return thumbnailDataURIFromFile(path, maxEdge).value_or(std::string());
}

std::string encodeThumbnailDataURI(std::span<const std::uint8_t> bytes, int maxEdge) {
  return thumbnailDataURIFromBytes(bytes, maxEdge).value_or(std::string());
}

}  // namespace brindlet
