#pragma once

// Encoded images for tests: plain pictures made with gdk-pixbuf, and a PNG "bomb" whose header
// declares far more pixels than its few bytes hold.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brindlet::testing {

using Bytes = std::vector<std::uint8_t>;

// A width × height picture in one of gdk-pixbuf's writable formats ("png", "tiff", "jpeg",
// "bmp", "webp", ...). Noise makes the file as large as its pixels (no compression wins).
inline Bytes encodedPicture(int width, int height, const char* format, bool noise = false,
                            bool alpha = false) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  if (noise) {
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    gsize length = gdk_pixbuf_get_byte_length(pixbuf);
    GRand* rand = g_rand_new_with_seed(7);
    for (gsize i = 0; i + 4 <= length; i += 4) {
      guint32 value = g_rand_int(rand);
      memcpy(pixels + i, &value, 4);
    }
    g_rand_free(rand);
  } else {
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  // A fast PNG level keeps large fixtures quick to make.
  bool png = std::string(format) == "png";
  gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, format, nullptr,
                                             png ? "compression" : nullptr, "1", nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    return {};
  }
  Bytes bytes(buffer, buffer + length);
  g_free(buffer);
  return bytes;
}

namespace detail {
inline std::uint32_t crc32(const Bytes& data, std::size_t from) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) {
        c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      }
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i) {
    crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}
inline void appendBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(std::uint8_t(value >> shift));
  }
}
inline void appendChunk(Bytes& out, const char* type, const Bytes& data) {
  appendBigEndian(out, std::uint32_t(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  appendBigEndian(out, crc32(out, start));
}
}  // namespace detail

// A valid-looking 8-bit grey PNG that declares width × height pixels but carries one
// compressed byte of image data: well under 100 bytes in all.
inline Bytes pngBomb(std::uint32_t width = 60000, std::uint32_t height = 60000) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  detail::appendBigEndian(header, width);
  detail::appendBigEndian(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // depth 8, grey, deflate, no filter, no interlace
  detail::appendChunk(png, "IHDR", header);
  detail::appendChunk(png, "IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  detail::appendChunk(png, "IEND", {});
  return png;
}

}  // namespace brindlet::testing

namespace brindlet::testing {

// A small valid PNG grown to exactly `size` bytes with private ancillary chunks of zeros that
// decoders skip (small, as libpng's incremental reader buffers each whole).
inline Bytes pngOfExactSize(std::size_t size) {
  Bytes png = encodedPicture(16, 16, "png");
  Bytes end(png.end() - 12, png.end());  // IEND
  png.resize(png.size() - 12);
  png.reserve(size);
  std::size_t remaining = size - png.size() - end.size();
  constexpr std::size_t kMaxChunk = 60'000;
  while (remaining >= 12) {
    std::size_t data = std::min(kMaxChunk, remaining - 12);
    // Never leave less than one chunk's overhead behind.
    if (remaining - 12 - data > 0 && remaining - 12 - data < 12) {
      data -= 12;
    }
    std::size_t start = png.size();
    detail::appendBigEndian(png, std::uint32_t(data));
    png.insert(png.end(), {'b', 'r', 'N', 'd'});
    png.resize(png.size() + data);
    detail::appendBigEndian(png, detail::crc32(png, start + 4));
    remaining -= data + 12;
  }
  png.insert(png.end(), end.begin(), end.end());
  return png;
}

}  // namespace brindlet::testing

#include <zlib.h>

namespace brindlet::testing {

// A width × height PNG of one colour (8-bit RGB, or RGBA with `alpha`), written row by row so a
// picture at the decoder's pixel budget costs a few kilobytes of memory to make.
inline Bytes solidPng(std::uint32_t width, std::uint32_t height, std::uint32_t rgba,
                      bool alpha = false) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  detail::appendBigEndian(header, width);
  detail::appendBigEndian(header, height);
  header.insert(header.end(), {8, std::uint8_t(alpha ? 6 : 2), 0, 0, 0});
  detail::appendChunk(png, "IHDR", header);
  const std::size_t channels = alpha ? 4 : 3;
  Bytes row(1 + std::size_t(width) * channels);
  row[0] = 0;  // no filter
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t c = 0; c < channels; ++c) {
      row[1 + x * channels + c] = std::uint8_t(rgba >> (24 - 8 * c));
    }
  }
  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  Bytes compressed;
  Bytes out(1 << 16);
  auto drain = [&](int flush) {
    do {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      deflate(&stream, flush);
      compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    stream.next_in = row.data();
    stream.avail_in = uInt(row.size());
    drain(y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
  }
  deflateEnd(&stream);
  for (std::size_t at = 0; at < compressed.size(); at += 1 << 20) {
    detail::appendChunk(
        png, "IDAT",
        Bytes(compressed.begin() + std::ptrdiff_t(at),
              compressed.begin() + std::ptrdiff_t(std::min(compressed.size(), at + (1 << 20)))));
  }
  detail::appendChunk(png, "IEND", {});
  return png;
}

}  // namespace brindlet::testing
