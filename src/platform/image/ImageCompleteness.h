#pragma once

// Platform-internal: whether encoded image data runs to its format's end. Decoders paint what
// never arrived in grey and report success (a PNG or JPEG cut in half decodes "fine"), so the
// data's own structure is followed as it is read: PNG to its IEND chunk, JPEG to its EOI
// marker (through the entropy-coded scans), WebP to the size its RIFF header declares. Other
// formats are left to the decoder.

#include <cstdint>
#include <span>

namespace brindlet {

class ImageCompleteness {
 public:
  // The data in the order it is read, in pieces of any size.
  void feed(std::span<const std::uint8_t> bytes);
  // False only for PNG, JPEG or WebP data that stopped before its end.
  bool complete() const;

 private:
  enum class Format { undecided, png, jpeg, webp, other };
  enum class Step { header, skip, pngChunk, jpegMarker, jpegLength, jpegEntropy };

  void decide();
  void feedPng(std::uint8_t byte);
  void feedJpeg(std::uint8_t byte);
  // Starts a JPEG segment whose marker code is `code`.
  void jpegSegment(std::uint8_t code);

  Format format_ = Format::undecided;
  Step step_ = Step::header;
  std::uint8_t header_[12] = {};
  std::size_t headerLength_ = 0;
  // Bytes still to skip, and the step after them.
  std::uint64_t skip_ = 0;
  Step afterSkip_ = Step::header;
  std::uint8_t collected_[8] = {};
  std::size_t collectedLength_ = 0;
  bool afterFF_ = false;
  bool scan_ = false;  // the segment being skipped is a JPEG scan header
  bool endChunk_ = false;
  std::uint64_t remaining_ = 0;  // WebP: bytes still expected
  bool ended_ = false;
};

}  // namespace brindlet
