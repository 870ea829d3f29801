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
// Rows are filtered into a buffer of about this size and handed to zlib a batch at a time, so
// a stripe never holds a filtered copy of its rows.
constexpr std::size_t kBatchBytes = 256 * 1024;
// Compressed output grows in blocks of this size instead of one buffer sized for the worst case.
constexpr std::size_t kBlockBytes = 1 << 20;

struct Stripe {
  std::vector<std::vector<std::uint8_t>> blocks;  // raw deflate, ending on a byte boundary
  uLong adler = adler32(0, nullptr, 0);
  uLong length = 0;  // filtered bytes in
  bool ok = false;
};

// Rows [first, end) filtered with "Sub" and deflated on their own; `last` ends the stream.
Stripe compressStripe(const PixelRows& rows, int first, int end, bool last) {
  Stripe stripe;
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return stripe;
  }
  const int channels = rows.channels;
  const std::size_t rowBytes = std::size_t(rows.width) * std::size_t(channels);
  const std::size_t rowsPerBatch = std::max<std::size_t>(1, kBatchBytes / (1 + rowBytes));
  std::vector<std::uint8_t> filtered((1 + rowBytes) * rowsPerBatch);
  auto newBlock = [&] {
    stripe.blocks.emplace_back(kBlockBytes);
    stream.next_out = stripe.blocks.back().data();
    stream.avail_out = uInt(kBlockBytes);
  };
  newBlock();
  bool failed = false;
  for (int y = first; y < end && !failed;) {
    const int batch = int(std::min<std::size_t>(rowsPerBatch, std::size_t(end - y)));
    std::uint8_t* into = filtered.data();
    for (int r = 0; r < batch; ++r, ++y, into += 1 + rowBytes) {
      const std::uint8_t* row = rows.pixels + std::size_t(y) * std::size_t(rows.rowStride);
      into[0] = 1;  // Sub
      std::memcpy(into + 1, row, std::size_t(channels));
      for (std::size_t i = std::size_t(channels); i < rowBytes; ++i) {
        into[1 + i] = std::uint8_t(row[i] - row[i - std::size_t(channels)]);
      }
    }
    const std::size_t length = std::size_t(batch) * (1 + rowBytes);
    stripe.length += uLong(length);
    stripe.adler = adler32(stripe.adler, filtered.data(), uInt(length));
    stream.next_in = filtered.data();
    stream.avail_in = uInt(length);
    const bool final = y == end;
    const int flush = !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    while (true) {
      if (stream.avail_out == 0) {
        newBlock();
      }
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) {
        failed = true;
        break;
      }
      if (flush == Z_NO_FLUSH ? stream.avail_in == 0
          : flush == Z_FINISH ? result == Z_STREAM_END
                              // a sync flush is complete once deflate
                              // leaves output space unused
                              : stream.avail_out != 0) {
        break;
      }
    }
  }
  // The last block holds only what was written into it.
  stripe.blocks.back().resize(kBlockBytes - stream.avail_out);
  stripe.blocks.back().shrink_to_fit();
  deflateEnd(&stream);
  stripe.ok = !failed;
  return stripe;
}

// Hands out a sequence of byte ranges as IDAT chunks of at most kIdatSize bytes.
class IdatWriter {
 public:
  explicit IdatWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void append(const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
      if (pending_ == kIdatSize) {
        close();
      }
      if (pending_ == 0) {
        start_ = out_.size();
        out_.insert(out_.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
      }
      const std::size_t take = std::min(length, kIdatSize - pending_);
      out_.insert(out_.end(), data, data + take);
      pending_ += take;
      data += take;
      length -= take;
    }
  }
  void close() {
    if (pending_ == 0) {
      return;
    }
    for (int i = 0; i < 4; ++i) {
      out_[start_ + std::size_t(i)] = std::uint8_t(pending_ >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, out_.data() + start_ + 4, uInt(4 + pending_));
    for (int shift = 24; shift >= 0; shift -= 8) {
      out_.push_back(std::uint8_t(crc >> shift));
    }
    pending_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t start_ = 0;
  std::size_t pending_ = 0;
};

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
  const int count = std::clamp(std::min(cores, rows.height / kMinStripeRows), 1, kMaxStripes);
  if (count == 1 || std::int64_t(rows.width) * rows.height < kStripedPngMinPixels) {
    return encodePng(rows);
  }

  std::vector<Stripe> stripes(static_cast<std::size_t>(count));
  try {
    std::vector<std::future<Stripe>> others;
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

  // One zlib stream: header, the pieces in order, the Adler-32 of everything. Each block is
  // released once it is copied, so the compressed data is never held twice.
  std::size_t total = 6;
  uLong adler = adler32(0, nullptr, 0);
  for (const auto& stripe : stripes) {
    if (!stripe.ok) {
      return std::nullopt;
    }
    for (const auto& block : stripe.blocks) {
      total += block.size();
    }
    adler = adler32_combine(adler, stripe.adler, z_off_t(stripe.length));
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.reserve(total + total / kIdatSize * 12 + 64);
  std::vector<std::uint8_t> header;
  appendBigEndian(header, std::uint32_t(rows.width));
  appendBigEndian(header, std::uint32_t(rows.height));
  header.insert(header.end(), {8, std::uint8_t(rows.channels == 4 ? 6 : 2), 0, 0, 0});
  appendChunk(out, "IHDR", header.data(), header.size());
  IdatWriter idat(out);
  const std::uint8_t zlibHeader[2] = {0x78, 0x01};
  idat.append(zlibHeader, 2);
  for (auto& stripe : stripes) {
    for (auto& block : stripe.blocks) {
      idat.append(block.data(), block.size());
      std::vector<std::uint8_t>().swap(block);
    }
  }
  std::vector<std::uint8_t> trailer;
  appendBigEndian(trailer, std::uint32_t(adler));
  idat.append(trailer.data(), trailer.size());
  idat.close();
  appendChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace brindlet
