#pragma once

// A copied PNG kept byte for byte as it came, instead of being decoded and encoded again: once
// it is known to be one whole PNG (its IEND chunk ends the data) that decodes within the pixel
// budget. Knowing that takes one decode of every row; the rows are scaled down to the
// thumbnail on the way, so a PNG read this way never has its full picture in memory.

#include <cstdint>
#include <span>
#include <string>

namespace brindlet {

struct PngPassThrough {
  enum class Verdict {
    keep,      // a whole, valid PNG within the budget: store the bytes as they are
    refuse,    // a PNG that is cut short, corrupt or too large: no picture at all
    reencode,  // not a PNG, or bytes after its end: decode it whole and encode it again
  };
  Verdict verdict = Verdict::reencode;
  int width = 0;  // pixels, when kept
  int height = 0;
  std::string thumbnailDataURI;  // fitted to the edge given; may be empty
};

// Quick to say "reencode"; otherwise it costs one decode.
PngPassThrough checkPngAsItCame(std::span<const std::uint8_t> bytes, int thumbnailEdge);

// True when the bytes start like a PNG and its chunks lead exactly to the end of the data,
// the last one being IEND. Reads only the chunk headers.
bool pngEndsWithIEND(std::span<const std::uint8_t> bytes);

}  // namespace brindlet
