#pragma once

// Decoding image bytes of any format gdk-pixbuf reads and encoding the image again as PNG.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brindlet {

struct ReencodedImage {
  std::string png;
  int width = 0;  // pixels of the decoded image
  int height = 0;
};

// Nothing when the bytes cannot be decoded or the PNG cannot be written.
std::optional<ReencodedImage> reencodeAsPNG(std::span<const std::uint8_t> bytes);

}  // namespace brindlet
