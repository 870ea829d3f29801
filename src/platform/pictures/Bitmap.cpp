/*
 * Reads single pixels from a tightly packed RGBA buffer and passes the whole buffer to the PNG
 * encoder.
 */
#include "Bitmap.h"

#include "PngEncoder.h"

namespace brindlet {

Bitmap::Colour Bitmap::at(int x, int y) const {
  // Callers keep x and y inside the picture. At width 10, pixel (3, 2) starts at byte 92.
  const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 4;
  return Colour{rgba[index] / 255.0, rgba[index + 1] / 255.0, rgba[index + 2] / 255.0,
                rgba[index + 3] / 255.0};
}

std::optional<ImageBytes> Bitmap::png() const {
  if (width <= 0 || height <= 0) {
    return std::nullopt;
  }
  return encodePng(PixelRows{rgba.data(), width, height, width * 4, 4});
}

}  // namespace brindlet
