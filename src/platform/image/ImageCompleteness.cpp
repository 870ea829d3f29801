#include "ImageCompleteness.h"

#include <algorithm>
#include <cstring>

namespace brindlet {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian(const std::uint8_t* bytes) {
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
         (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

}  // namespace

void ImageCompleteness::feed(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 0; at < bytes.size() && format_ != Format::other && !ended_;) {
    if (format_ == Format::undecided) {
      header_[headerLength_++] = bytes[at++];
      if (headerLength_ == sizeof header_) {
        decide();
      }
      continue;
    }
    if (format_ == Format::webp) {
      const auto take = std::min<std::uint64_t>(remaining_, bytes.size() - at);
      remaining_ -= take;
      at += std::size_t(take);
      ended_ = remaining_ == 0;
      continue;
    }
    if (step_ == Step::skip) {
      const auto take = std::min<std::uint64_t>(skip_, bytes.size() - at);
      skip_ -= take;
      at += std::size_t(take);
      if (skip_ == 0) {
        step_ = afterSkip_;
        ended_ = endChunk_;
      }
      continue;
    }
    const std::uint8_t byte = bytes[at++];
    if (format_ == Format::png) {
      feedPng(byte);
    } else {
      feedJpeg(byte);
    }
  }
}

bool ImageCompleteness::complete() const {
  if (format_ != Format::undecided) {
    return format_ == Format::other || ended_;
  }
  // Too short to tell: only the start of a format with an end counts as cut short.
  const std::size_t n = headerLength_;
  const bool png = n > 0 && std::memcmp(header_, kPngSignature, std::min<std::size_t>(n, 8)) == 0;
  const bool jpeg = n > 0 && header_[0] == 0xFF && (n < 2 || header_[1] == 0xD8);
  const bool riff = n > 0 && std::memcmp(header_, "RIFF", std::min<std::size_t>(n, 4)) == 0;
  return !png && !jpeg && !riff;
}

void ImageCompleteness::decide() {
  if (std::memcmp(header_, kPngSignature, 8) == 0) {
    // The four bytes after the signature start the first chunk.
    format_ = Format::png;
    step_ = Step::pngChunk;
    std::memcpy(collected_, header_ + 8, 4);
    collectedLength_ = 4;
  } else if (header_[0] == 0xFF && header_[1] == 0xD8) {
    format_ = Format::jpeg;
    step_ = Step::jpegMarker;
    // Replays what followed the start-of-image marker.
    for (std::size_t i = 2; i < sizeof header_ && !ended_; ++i) {
      if (step_ == Step::skip) {
        if (--skip_ == 0) {
          step_ = afterSkip_;
        }
        continue;
      }
      feedJpeg(header_[i]);
    }
  } else if (std::memcmp(header_, "RIFF", 4) == 0 && std::memcmp(header_ + 8, "WEBP", 4) == 0) {
    format_ = Format::webp;
    const std::uint32_t size = std::uint32_t(header_[4]) | (std::uint32_t(header_[5]) << 8) |
                               (std::uint32_t(header_[6]) << 16) |
                               (std::uint32_t(header_[7]) << 24);
    // The size counts everything after its own field; "WEBP" (4 bytes) has been read.
    remaining_ = size >= 4 ? size - 4 : 0;
    ended_ = remaining_ == 0;
  } else {
    format_ = Format::other;
  }
}

void ImageCompleteness::feedPng(std::uint8_t byte) {
  collected_[collectedLength_++] = byte;
  if (collectedLength_ < 8) {
    return;
  }
  collectedLength_ = 0;
  // The chunk's data and its CRC.
  skip_ = std::uint64_t(bigEndian(collected_)) + 4;
  endChunk_ = std::memcmp(collected_ + 4, "IEND", 4) == 0;
  afterSkip_ = Step::pngChunk;
  step_ = Step::skip;
}

void ImageCompleteness::feedJpeg(std::uint8_t byte) {
  switch (step_) {
    case Step::jpegMarker:
      // Fill bytes (0xFF) may precede a marker code; anything else before 0xFF is skipped.
      if (byte == 0xFF) {
        afterFF_ = true;
      } else if (afterFF_) {
        afterFF_ = false;
        jpegSegment(byte);
      }
      break;
    case Step::jpegLength:
      collected_[collectedLength_++] = byte;
      if (collectedLength_ == 2) {
        collectedLength_ = 0;
        const std::uint32_t length = (std::uint32_t(collected_[0]) << 8) | collected_[1];
        skip_ = length >= 2 ? length - 2 : 0;
        afterSkip_ = scan_ ? Step::jpegEntropy : Step::jpegMarker;
        step_ = skip_ > 0 ? Step::skip : afterSkip_;
      }
      break;
    case Step::jpegEntropy:
      // Inside a scan 0xFF is followed by a stuffed zero or a restart marker; anything else is
      // the next segment's marker.
      if (!afterFF_) {
        afterFF_ = byte == 0xFF;
      } else if (byte == 0xFF) {
        // fill byte
      } else if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
        afterFF_ = false;
      } else {
        afterFF_ = false;
        step_ = Step::jpegMarker;
        jpegSegment(byte);
      }
      break;
    default:
      break;
  }
}

void ImageCompleteness::jpegSegment(std::uint8_t code) {
  if (code == 0xD9) {
    ended_ = true;
    return;
  }
  if ((code >= 0xD0 && code <= 0xD7) || code == 0x01 || code == 0xD8) {
    return;  // no length follows
  }
  scan_ = code == 0xDA;
  step_ = Step::jpegLength;
}

}  // namespace brindlet
