/*
 * Turns rows of 8-bit pixels into a complete PNG held in memory. Rows are filtered into a batch
 * buffer, each batch goes through one zlib stream, and the compressed bytes gather in a second
 * buffer that becomes an IDAT chunk when it is full. Chunks are built in place at the end of the
 * output, so one must be finished before the next is begun. A compressor error discards the
 * partial output and returns nothing.
 */
#include "PngEncoder.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

// The table is built on the first call; initialisation of a function-local static is thread-safe,
// so encoders on several threads can share it.
const std::array<std::uint32_t, 256>& crcTable() {
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) {
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, which applies the
        // polynomial without a branch.
        c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      }
      entries[n] = c;
    }
    return entries;
  }();
  return table;
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(std::uint8_t(value >> shift));
  }
}

// Appends a chunk whose data is already at out[dataStart...] after a reserved length and type.
void finishChunk(std::vector<std::uint8_t>& out, std::size_t chunkStart) {
  // The 8 bytes taken off are the length and type fields, which PNG does not count: IHDR gets 13,
  // IEND gets 0.
  std::uint32_t length = std::uint32_t(out.size() - chunkStart - 8);
  for (int i = 0; i < 4; ++i) {
    out[chunkStart + i] = std::uint8_t(length >> (24 - 8 * i));
  }
  const auto& table = crcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  // The CRC covers the type and the data but not the length, hence the start at offset 4.
  for (std::size_t i = chunkStart + 4; i < out.size(); ++i) {
    crc = table[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
  }
  appendBigEndian(out, ~crc);
}

// Returns an offset, not a pointer, because appending the chunk's data may reallocate the vector.
// The four zeros hold the place of the length until finishChunk knows it.
std::size_t beginChunk(std::vector<std::uint8_t>& out, const char* type) {
  std::size_t start = out.size();
  out.insert(out.end(), 4, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

// IDAT chunks stay below this size so the CRC runs over memory that is still in cache.
constexpr std::size_t kIdatSize = 1 << 20;

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const PixelRows& rows) {
  if (!rows.pixels || rows.width <= 0 || rows.height <= 0 ||
      (rows.channels != 3 && rows.channels != 4)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::size_t header = beginChunk(out, "IHDR");
  appendBigEndian(out, std::uint32_t(rows.width));
  appendBigEndian(out, std::uint32_t(rows.height));
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then the standard compression and filter methods
  // and no interlacing.
  out.insert(out.end(), {8, std::uint8_t(rows.channels == 4 ? 6 : 2), 0, 0, 0});
  finishChunk(out, header);

  auto compressor =
      GObjectPtr<GZlibCompressor>::adopt(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, 1));
  const std::size_t rowBytes = std::size_t(rows.width) * rows.channels;
  // Filtered rows are handed to zlib in batches of about this many bytes.
  constexpr std::size_t kBatchSize = 256 * 1024;
  // An RGB row of 1000 pixels takes 3001 bytes with its filter byte, so a batch holds 87 rows; a
  // row larger than the batch size still gets a batch of one.
  const std::size_t rowsPerBatch = std::max<std::size_t>(1, kBatchSize / (1 + rowBytes));
  std::vector<std::uint8_t> filtered((1 + rowBytes) * rowsPerBatch);
  std::size_t batched = 0;
  std::vector<std::uint8_t> compressed(kIdatSize);
  std::size_t pending = 0;  // compressed bytes not yet in a chunk

  auto flushChunk = [&] {
    if (pending > 0) {
      std::size_t chunk = beginChunk(out, "IDAT");
      out.insert(out.end(), compressed.begin(), compressed.begin() + std::ptrdiff_t(pending));
      finishChunk(out, chunk);
      pending = 0;
    }
  };
  // Feeds input through the compressor; `last` finishes the stream.
  auto feed = [&](const std::uint8_t* input, std::size_t length, bool last) -> bool {
    auto flags = last ? G_CONVERTER_INPUT_AT_END : G_CONVERTER_NO_FLAGS;
    while (true) {
      // Emptying a full buffer first guarantees that the converter has output space on every pass.
      if (pending == compressed.size()) {
        flushChunk();
      }
      gsize read = 0;
      gsize written = 0;
      GConverterResult result = g_converter_convert(
          G_CONVERTER(compressor.get()), input, length, compressed.data() + pending,
          compressed.size() - pending, flags, &read, &written, nullptr);
      if (result == G_CONVERTER_ERROR) {
        return false;
      }
      input += read;
      length -= read;
      pending += written;
      if (result == G_CONVERTER_FINISHED) {
        return true;
      }
      // Ordinary input is done once consumed, even if zlib still holds output back. The closing
      // call has no input, so it must loop on until the converter reports FINISHED.
      if (length == 0 && !last) {
        return true;
      }
    }
  };

  const int channels = rows.channels;
  for (int y = 0; y < rows.height; ++y) {
    const std::uint8_t* row = rows.pixels + std::size_t(y) * std::size_t(rows.rowStride);
    std::uint8_t* into = filtered.data() + batched * (1 + rowBytes);
    into[0] = 1;  // Sub: each byte minus the same channel of the pixel to its left
    // The first pixel has no left neighbour; PNG counts the missing one as zero, so its bytes are
    // stored unchanged.
    std::memcpy(into + 1, row, std::size_t(channels));
    for (std::size_t i = std::size_t(channels); i < rowBytes; ++i) {
      // The difference wraps modulo 256: 10 - 250 is stored as 16, and a decoder gets 16 + 250 =
      // 266, again 10.
      into[1 + i] = std::uint8_t(row[i] - row[i - std::size_t(channels)]);
    }
    if (++batched == rowsPerBatch || y == rows.height - 1) {
      if (!feed(filtered.data(), batched * (1 + rowBytes), false)) {
        return std::nullopt;
      }
      batched = 0;
    }
  }
  if (!feed(nullptr, 0, true)) {
    return std::nullopt;
  }
  // Writes the remaining compressed bytes, which must precede IEND.
  flushChunk();
  std::size_t end = beginChunk(out, "IEND");
  finishChunk(out, end);
  return out;
}

}  // namespace brindlet
