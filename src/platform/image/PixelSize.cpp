/*
 * Works out picture sizes by arithmetic alone: one function shrinks a width and height to fit a
 * square, the other reads them from the first 24 bytes of a PNG without decoding it.
 */
#include "PixelSize.h"

#include <algorithm>
#include <cmath>

namespace brindlet {

std::optional<PixelSize> thumbnailSize(int width, int height, int maxEdge) {
  if (width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // The cap at 1.0 prevents enlargement: 4000×3000 into 256 scales by 0.064 to 256×192, while
  // 100×50 keeps its size.
  double scale = std::min(double(maxEdge) / std::max(width, height), 1.0);
  auto fit = [scale](int side) { return std::max(1, int(std::round(side * scale))); };
  return PixelSize{fit(width), fit(height)};
}

std::optional<PixelSize> pngSize(std::span<const std::uint8_t> bytes) {
  // Signature (8 bytes), then the IHDR chunk: length (4), "IHDR", width (4), height (4).
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes first, so the reads below, up to offset 23, stay in bounds.
  if (bytes.size() < 24 ||
      !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
      !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
    return std::nullopt;
  }
  auto readBigEndian = [&](std::size_t at) {
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
           (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
  };
  std::uint32_t width = readBigEndian(16);
  std::uint32_t height = readBigEndian(20);
  // PNG limits both to 2^31 - 1; zero is invalid.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return std::nullopt;
  }
  return PixelSize{int(width), int(height)};
}

}  // namespace brindlet
