/*
 * Decides whether PNG bytes can be stored unchanged: a cheap walk over the chunk headers comes
 * first, and only data that passes it is decoded, which also yields the thumbnail.
 */
#include "PngPassThrough.h"

#include <cstring>

#include "Image.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

constexpr std::size_t kSignatureLength = 8;
// Length (4) and type (4) before a chunk's data, its CRC (4) after it.
constexpr std::size_t kChunkFraming = 12;

std::uint32_t bigEndian(const std::uint8_t* at) {
  return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) |
         std::uint32_t(at[3]);
}

}  // namespace

bool pngEndsWithIEND(std::span<const std::uint8_t> bytes) {
  if (!pngSize(bytes)) {
    return false;
  }
  std::size_t at = kSignatureLength;
  while (bytes.size() - at >= kChunkFraming) {
    const std::uint64_t length = bigEndian(bytes.data() + at);
    const bool end = std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0;
    // Compared by subtraction, so a huge declared length cannot overflow a sum; with 30 bytes
    // left, a chunk may hold at most 18 of data. This also keeps the position from passing the
    // end, on which the loop's unsigned subtraction relies.
    if (length > bytes.size() - at - kChunkFraming) {
      return false;
    }
    at += kChunkFraming + length;
    if (end) {
      // Bytes after IEND make this false.
      return at == bytes.size();
    }
  }
  return false;
}

PngPassThrough checkPngAsItCame(std::span<const std::uint8_t> bytes, int thumbnailEdge) {
  PngPassThrough result;
  const auto size = pngSize(bytes);
  if (!size || !pngEndsWithIEND(bytes)) {
    // Still the default verdict, reencode.
    return result;
  }
  // The decode that proves it whole and within the budget also makes the thumbnail.
  const auto fitted = Image::decodeFitting(bytes, thumbnailEdge);
  if (!fitted) {
    result.verdict = PngPassThrough::Verdict::refuse;
    return result;
  }
  result.verdict = PngPassThrough::Verdict::keep;
  result.width = size->width;
  result.height = size->height;
  result.thumbnailDataURI = fitted->thumbnailDataURI(thumbnailEdge);
  return result;
}

}  // namespace brindlet
