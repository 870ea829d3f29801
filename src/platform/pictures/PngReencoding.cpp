#include "PngReencoding.h"

#include "Image.h"

namespace brindlet {

// Through the one image decoder, so a dropped image that declares more pixels than we accept is
// refused before its pixels exist.
std::optional<ReencodedImage> reencodeAsPNG(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  const auto image = Image::decode(bytes);
  if (!image) {
    return std::nullopt;
  }
  const auto png = image->pngData();
  if (!png) {
    return std::nullopt;
  }
  return ReencodedImage{std::string(png->begin(), png->end()), image->width(), image->height()};
}

}  // namespace brindlet
