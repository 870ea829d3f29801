/*
 * Encodes large RGB or RGBA images as PNG on several threads. The rows are cut into at most eight
 * stripes, compressStripe filters and deflates each without looking at its neighbours, and
 * encodePngInStripes joins the pieces in row order into a single zlib stream with a combined
 * checksum. That stream is then wrapped in PNG chunks. Small images, and runs where a thread
 * cannot be started, go to encodePng instead.
 */
#include "StripedPngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

namespace brindlet {
namespace {

constexpr int kMaxStripes = 8;
constexpr int kMinStripeRows = 64;
constexpr std::size_t kIdatSize = 1 << 20;

struct Stripe {
  std::vector<std::uint8_t> deflated;  // raw deflate, ending on a byte boundary
  // With a null buffer adler32 returns the checksum's starting value, which is 1, not 0.
  uLong adler = adler32(0, nullptr, 0);
  uLong length = 0;  // filtered bytes in
  bool ok = false;
};

// Rows [first, end) filtered with "Sub" and deflated on their own; `last` ends the stream.
Stripe compressStripe(const PixelRows& rows, int first, int end, bool last) {
  Stripe stripe;
  const int channels = rows.channels;
  const std::size_t rowBytes = std::size_t(rows.width) * std::size_t(channels);
  // Each row gains one leading byte for its filter type: 100 RGB pixels take 301 bytes.
  std::vector<std::uint8_t> filtered((1 + rowBytes) * std::size_t(end - first));
  std::uint8_t* into = filtered.data();
  for (int y = first; y < end; ++y, into += 1 + rowBytes) {
    const std::uint8_t* row = rows.pixels + std::size_t(y) * std::size_t(rows.rowStride);
    // Sub stores the difference from the same channel one pixel to the left, so no row of another
    // stripe is needed. The first pixel has no left neighbour and is copied as it is. Differences
    // wrap modulo 256: 10 followed by 8 is stored as 10, 254.
    into[0] = 1;  // Sub
    std::memcpy(into + 1, row, std::size_t(channels));
    for (std::size_t i = std::size_t(channels); i < rowBytes; ++i) {
      into[1 + i] = std::uint8_t(row[i] - row[i - std::size_t(channels)]);
    }
  }
  stripe.length = uLong(filtered.size());
  stripe.adler = adler32(stripe.adler, filtered.data(), uInt(filtered.size()));

  z_stream stream{};
  // Negative window bits give raw deflate: the zlib header and trailer may stand only once in the
  // joined stream.
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return stripe;
  }
  auto& out = stripe.deflated;
  out.resize(deflateBound(&stream, uLong(filtered.size())) + 16);
  stream.next_in = filtered.data();
  stream.avail_in = uInt(filtered.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  // A sync flush ends on a byte boundary without marking a final block, so the next stripe can
  // follow directly. Only the last stripe may finish, or a decoder would stop early.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  bool done = false;
  while (!done) {
    if (stream.avail_out == 0) {
      // Resizing can move the buffer, so the write position is carried over as an offset.
      const std::size_t used = std::size_t(stream.next_out - out.data());
      out.resize(out.size() * 2);
      stream.next_out = out.data() + used;
      stream.avail_out = uInt(out.size() - used);
    }
    const int result = deflate(&stream, flush);
    if (result == Z_STREAM_ERROR) {
      deflateEnd(&stream);
      return stripe;
    }
    // A sync flush is complete once deflate leaves output space unused.
    done = last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0;
  }
  out.resize(std::size_t(stream.next_out - out.data()));
  deflateEnd(&stream);
  stripe.ok = true;
  return stripe;
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(std::uint8_t(value >> shift));
  }
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
                 std::size_t length) {
  appendBigEndian(out, std::uint32_t(length));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + length);
  // The CRC covers the type and the data, but not the length.
  const uLong crc = crc32(0, out.data() + typeAt, uInt(4 + length));
  appendBigEndian(out, std::uint32_t(crc));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePngInStripes(const PixelRows& rows) {
  if (!rows.pixels || rows.width <= 0 || rows.height <= 0 ||
      (rows.channels != 3 && rows.channels != 4)) {
    return std::nullopt;
  }
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  // 1000 rows on 16 cores allow 15 stripes, cut to 8; fewer than 64 rows give 0, raised to 1.
  const int count = std::clamp(std::min(cores, rows.height / kMinStripeRows), 1, kMaxStripes);
  if (count == 1 || std::int64_t(rows.width) * rows.height < kStripedPngMinPixels) {
    return encodePng(rows);
  }

  std::vector<Stripe> stripes(static_cast<std::size_t>(count));
  try {
    std::vector<std::future<Stripe>> others;
    // 1000 rows in 3 stripes split at 0, 333, 666 and 1000, with no gap or overlap.
    auto bounds = [&](int index) { return int(std::int64_t(rows.height) * index / count); };
    for (int index = 1; index < count; ++index) {
      others.push_back(std::async(std::launch::async, compressStripe, std::cref(rows),
                                  bounds(index), bounds(index + 1), index == count - 1));
    }
    stripes[0] = compressStripe(rows, 0, bounds(1), false);
    for (int index = 1; index < count; ++index) {
      stripes[std::size_t(index)] = others[std::size_t(index - 1)].get();
    }
  } catch (const std::system_error&) {
    return encodePng(rows);  // no thread to be had
  }

  // One zlib stream: header, the pieces in order, the Adler-32 of everything.
  std::vector<std::uint8_t> stream = {0x78, 0x01};
  std::size_t total = 0;
  uLong adler = adler32(0, nullptr, 0);
  for (const auto& stripe : stripes) {
    if (!stripe.ok) {
      return std::nullopt;
    }
    total += stripe.deflated.size();
    // Combining needs the uncompressed length of the piece being appended, and the pieces in row
    // order.
    adler = adler32_combine(adler, stripe.adler, z_off_t(stripe.length));
  }
  stream.reserve(total + 6);
  for (const auto& stripe : stripes) {
    stream.insert(stream.end(), stripe.deflated.begin(), stripe.deflated.end());
  }
  appendBigEndian(stream, std::uint32_t(adler));

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A chunk adds 12 bytes. The 64 covers the signature (8), IHDR (25), IEND (12) and a last
  // partial IDAT (12).
  out.reserve(stream.size() + stream.size() / kIdatSize * 12 + 64);
  std::vector<std::uint8_t> header;
  appendBigEndian(header, std::uint32_t(rows.width));
  appendBigEndian(header, std::uint32_t(rows.height));
  header.insert(header.end(), {8, std::uint8_t(rows.channels == 4 ? 6 : 2), 0, 0, 0});
  appendChunk(out, "IHDR", header.data(), header.size());
  for (std::size_t at = 0; at < stream.size(); at += kIdatSize) {
    appendChunk(out, "IDAT", stream.data() + at, std::min(kIdatSize, stream.size() - at));
  }
  appendChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace brindlet
