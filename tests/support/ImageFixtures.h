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

#include <functional>

namespace brindlet::testing {

// A width × height 8-bit PNG (RGB, or RGBA with `alpha`) whose rows `drawRow(y, row)` fills,
// written row by row: a picture at the decoder's pixel budget costs a few kilobytes to make.
inline Bytes pngOfRows(std::uint32_t width, std::uint32_t height, bool alpha,
                       const std::function<void(std::uint32_t y, std::uint8_t* row)>& drawRow) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  detail::appendBigEndian(header, width);
  detail::appendBigEndian(header, height);
  header.insert(header.end(), {8, std::uint8_t(alpha ? 6 : 2), 0, 0, 0});
  detail::appendChunk(png, "IHDR", header);
  const std::size_t channels = alpha ? 4 : 3;
  Bytes row(1 + std::size_t(width) * channels);
  row[0] = 0;  // no filter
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
    drawRow(y, row.data() + 1);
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

// A width × height PNG of one colour (8-bit RGB, or RGBA with `alpha`).
inline Bytes solidPng(std::uint32_t width, std::uint32_t height, std::uint32_t rgba,
                      bool alpha = false) {
  const std::size_t channels = alpha ? 4 : 3;
  Bytes pixels(std::size_t(width) * channels);
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t c = 0; c < channels; ++c) {
      pixels[x * channels + c] = std::uint8_t(rgba >> (24 - 8 * c));
    }
  }
  return pngOfRows(width, height, alpha, [&](std::uint32_t, std::uint8_t* row) {
    std::copy(pixels.begin(), pixels.end(), row);
  });
}

// The same PNG with a private chunk before its end that carries `mark`: another file, the
// same picture.
inline Bytes pngMarked(const Bytes& png, std::uint32_t mark) {
  Bytes marked(png.begin(), png.end() - 12);
  Bytes data;
  detail::appendBigEndian(data, mark);
  detail::appendChunk(marked, "brNd", data);
  marked.insert(marked.end(), png.end() - 12, png.end());
  return marked;
}

// Data that is no picture, though its first bytes say it is one: no way in may take it.
struct NotAPicture {
  const char* name;
  Bytes bytes;
};

inline std::vector<NotAPicture> notPictures() {
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // A 24-bit BMP header declaring 16000 × 16000 pixels, without a single one of them.
  Bytes bmp = {'B', 'M'};
  auto little = [&bmp](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      bmp.push_back(std::uint8_t(value >> (8 * i)));
    }
  };
  little(54 + 16000u * 16000u * 3u, 4);
  little(0, 4);
  little(54, 4);
  little(40, 4);
  little(16000, 4);
  little(16000, 4);
  little(1, 2);
  little(24, 2);
  for (int i = 0; i < 6; ++i) {
    little(0, 4);
  }
  Bytes noise = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  GRand* rand = g_rand_new_with_seed(32);
  for (int i = 0; i < 4096; ++i) {
    noise.push_back(std::uint8_t(g_rand_int(rand)));
  }
  g_rand_free(rand);
  return {
      {"a PNM header of 16000 x 16000", text("P6\n16000 16000\n255\n")},
      {"a BMP header of 16000 x 16000", bmp},
      {"a PNG signature and noise", noise},
      {"an SVG of 16000 x 16000 with a large blur",
       text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">"
            "<filter id=\"b\"><feGaussianBlur stdDeviation=\"500\"/></filter>"
            "<rect width=\"16000\" height=\"16000\" fill=\"red\" filter=\"url(#b)\"/></svg>")},
      {"a PNG bomb of 60000 x 60000", pngBomb(60000, 60000)},
  };
}

}  // namespace brindlet::testing
