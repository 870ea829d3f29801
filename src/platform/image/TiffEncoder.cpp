/*
 * Builds a little-endian TIFF in one growing byte vector: the header first, then the compressed
 * strips, then the value arrays, and last the directory, whose offset is patched back into the
 * header. Rows are pulled through a callback one at a time, differenced in place in a reused strip
 * buffer and compressed as each strip fills. A PNG is fed in from a streaming row reader or, when
 * interlaced, from a fully decoded pixbuf. A failed or cancelled row abandons the whole result.
 */
#include "TiffEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "Image.h"
#include "ImagePixbuf.h"
#include "PngRowReader.h"

namespace brindlet {
namespace {

// Strips of about this many uncompressed bytes: small enough for the cache, large enough that
// the strip tables stay short.
constexpr std::size_t kStripBytes = 256 * 1024;

enum : std::uint16_t { kShort = 3, kLong = 4 };

// Takes 12 bytes in the file (2 + 2 + 4 + 4). It is written field by field, so the padding and
// byte order of the struct in memory do not matter.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;  // the value itself, or the offset of the values
};

// Low byte first, as the "II" in the header promises: 0x0102 becomes 02 01.
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(std::uint8_t(value >> shift));
  }
}

// Overwrites four bytes that must already exist; it never grows `out`.
void patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
  }
}

// One zlib state serves every strip, reset between them rather than allocated anew.
class Deflater {
 public:
  Deflater() { ok_ = deflateInit(&stream_, 1) == Z_OK; }
  ~Deflater() {
    if (ok_) {
      deflateEnd(&stream_);
    }
  }
  // zlib's internal state points back to its z_stream, and a copy would also end the same state
  // twice.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Appends one complete zlib stream of `input` to `out`.
  bool compress(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    // The reset also sets total_out back to zero, which the final resize below relies on.
    if (!ok_ || deflateReset(&stream_) != Z_OK) {
      return false;
    }
    const std::size_t start = out.size();
    // Room for the worst case, so a single deflate call with Z_FINISH can complete the stream.
    out.resize(start + deflateBound(&stream_, uLong(input.size())));
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = uInt(input.size());
    stream_.next_out = out.data() + start;
    stream_.avail_out = uInt(out.size() - start);
    const int result = deflate(&stream_, Z_FINISH);
    // Cuts the unused tail off; total_out counts this strip alone.
    out.resize(start + stream_.total_out);
    return result == Z_STREAM_END;
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeTiff(
    int width, int height, int channels, const std::function<bool(std::uint8_t* row)>& nextRow) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
    return std::nullopt;
  }
  const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
  // At least one row, even when a row is larger than kStripBytes. For 1920 × 1080 RGBA a row is
  // 7680 bytes, so a strip holds 34 rows and there are 32 strips, the last with 26 rows.
  const int rowsPerStrip = int(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, height));
  const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;

  std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};  // IFD offset patched below
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  std::vector<std::uint8_t> strip(rowBytes * std::size_t(rowsPerStrip));
  Deflater deflater;
  for (int first = 0; first < height; first += rowsPerStrip) {
    const int rows = std::min(rowsPerStrip, height - first);
    for (int r = 0; r < rows; ++r) {
      std::uint8_t* row = strip.data() + std::size_t(r) * rowBytes;
      if (!nextRow(row)) {
        return std::nullopt;
      }
      // Horizontal differencing, right to left so each byte still sees its left neighbour.
      for (std::size_t i = rowBytes - 1; i >= std::size_t(channels); --i) {
        // Wraps modulo 256: a 10 following a 250 is stored as 16, and the reader's addition wraps
        // back to 10. The first pixel of each row has no left neighbour and stays as it is.
        row[i] = std::uint8_t(row[i] - row[i - std::size_t(channels)]);
      }
    }
    const std::size_t start = out.size();
    // Only the rows filled this time are compressed, since a short last strip leaves old rows
    // behind in the buffer. The size check comes before the offsets are narrowed to 32 bits.
    if (!deflater.compress({strip.data(), rowBytes * std::size_t(rows)}, out) ||
        out.size() > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    offsets.push_back(std::uint32_t(start));
    counts.push_back(std::uint32_t(out.size() - start));
  }

  // TIFF wants out-of-line values and the directory to start at even offsets.
  auto align = [&out] {
    if (out.size() % 2 != 0) {
      out.push_back(0);
    }
  };
  auto array32 = [&](const std::vector<std::uint32_t>& values) {
    align();
    const auto at = std::uint32_t(out.size());
    for (auto value : values) {
      put32(out, value);
    }
    return at;
  };
  // A single 32-bit value fits in the entry itself and must go there; only several are stored
  // elsewhere and pointed to.
  const std::uint32_t offsetsAt = strips > 1 ? array32(offsets) : offsets[0];
  const std::uint32_t countsAt = strips > 1 ? array32(counts) : counts[0];
  align();
  // Three or four shorts take 6 or 8 bytes, too many for an entry's four, so they are always
  // stored apart.
  const auto bitsAt = std::uint32_t(out.size());
  for (int c = 0; c < channels; ++c) {
    put16(out, 8);
  }
  // TIFF requires ascending tags; 338 is the highest, so appending it last keeps the order.
  std::vector<Entry> entries = {
      {256, kLong, 1, std::uint32_t(width)},
      {257, kLong, 1, std::uint32_t(height)},
      {258, kShort, std::uint32_t(channels), bitsAt},
      {259, kShort, 1, 8},  // Deflate
      {262, kShort, 1, 2},  // RGB
      {273, kLong, std::uint32_t(strips), offsetsAt},
      {277, kShort, 1, std::uint32_t(channels)},
      {278, kLong, 1, std::uint32_t(rowsPerStrip)},
      {279, kLong, std::uint32_t(strips), countsAt},
      {284, kShort, 1, 1},  // contiguous samples
      {317, kShort, 1, 2},  // horizontal differencing
  };
  if (channels == 4) {
    entries.push_back({338, kShort, 1, 2});  // unassociated alpha
  }
  align();
  // The directory needs at most 2 + 12 × 12 + 4 = 150 bytes, well within the 512 kept free. As
  // `out` only grows, passing here also means the offsets narrowed above did fit.
  if (out.size() > std::numeric_limits<std::uint32_t>::max() - 512) {
    return std::nullopt;
  }
  patch32(out, 4, std::uint32_t(out.size()));
  put16(out, std::uint16_t(entries.size()));
  for (const auto& entry : entries) {
    put16(out, entry.tag);
    put16(out, entry.type);
    put32(out, entry.count);
    if (entry.type == kShort && entry.count == 1) {
      put16(out, std::uint16_t(entry.value));  // a short sits in the first half
      put16(out, 0);
    } else {
      put32(out, entry.value);
    }
  }
  put32(out, 0);  // no further IFD
  return out;
}

std::optional<std::vector<std::uint8_t>> tiffFromPNG(std::span<const std::uint8_t> png,
                                                     const std::atomic<bool>* cancelled) {
  auto stopped = [cancelled] { return cancelled != nullptr && cancelled->load(); };
  std::size_t offset = 0;
  bool interlaced = false;
  auto reader = PngRowReader::open(
      [&](std::uint8_t* into, std::size_t capacity) -> std::ptrdiff_t {
        const std::size_t length = std::min(capacity, png.size() - offset);
        std::memcpy(into, png.data() + offset, length);
        offset += length;
        return std::ptrdiff_t(length);
      },
      &interlaced);
  if (reader) {
    // Multiplied in 64 bits, as the product of two ints could overflow; checked before any row is
    // encoded.
    if (std::int64_t(reader->width()) * reader->height() > kMaxImagePixels) {
      return std::nullopt;
    }
    auto tiff = encodeTiff(reader->width(), reader->height(), reader->channels(),
                           [&](std::uint8_t* row) { return !stopped() && reader->readRow(row); });
    // Having every row is not enough: the reader must also finish cleanly, or the TIFF is dropped.
    return tiff && reader->finish() ? tiff : std::nullopt;
  }
  if (!interlaced) {
    return std::nullopt;
  }
  // Interlaced rows only exist once every pass is in: the whole picture, within the budget.
  auto image = Image::decode(png);
  if (!image) {
    return std::nullopt;
  }
  GdkPixbuf* pixbuf = ImagePixbufAccess::pixbuf(*image);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  // Pixbuf rows may be padded, so the source advances by the stride while only width × channels
  // bytes are copied.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // Counts on encodeTiff asking for each row once, top to bottom.
  int y = 0;
  return encodeTiff(image->width(), image->height(), channels, [&](std::uint8_t* row) {
    std::memcpy(row, pixels + std::size_t(y++) * std::size_t(stride),
                std::size_t(image->width()) * std::size_t(channels));
    // The decode above does not look at `cancelled`; it takes effect only from the first row on.
    return !stopped();
  });
}

}  // namespace brindlet
