/*
 * Turns an image file or encoded bytes into a PNG data URI no larger than a given edge, and reads
 * the size of a PNG from its header alone. Both sources are decoded to a pixbuf and share encode,
 * which turns, scales and saves it. The optional results are empty when decoding fails, but hold
 * an empty string when a later step fails; the encodeThumbnailDataURI overloads turn both cases
 * into an empty string.
 */
#include "Thumbnail.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

using Pixbuf = GObjectPtr<GdkPixbuf>;

std::string encode(const Pixbuf& decoded, int maxEdge) {
  // Orientation first, so the longer side is measured as the image will be shown.
  auto image = Pixbuf::adopt(gdk_pixbuf_apply_embedded_orientation(decoded.get()));
  if (!image) {
    return {};
  }
  auto size =
      thumbnailSize(gdk_pixbuf_get_width(image.get()), gdk_pixbuf_get_height(image.get()), maxEdge);
  if (!size) {
    return {};
  }
  // An image that already fits is not resampled.
  if (size->width != gdk_pixbuf_get_width(image.get()) ||
      size->height != gdk_pixbuf_get_height(image.get())) {
    image = Pixbuf::adopt(
        gdk_pixbuf_scale_simple(image.get(), size->width, size->height, GDK_INTERP_HYPER));
    if (!image) {
      return {};
    }
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  GErrorOut error;
  if (!gdk_pixbuf_save_to_buffer(image.get(), &buffer, &length, "png", error.out(), nullptr)) {
    return {};
  }
  // The saved buffer belongs to the caller, so the pointer wrapper takes it over to free it.
  GCharPtr png(buffer);
  GCharPtr base64(g_base64_encode(reinterpret_cast<const guchar*>(png.get()), length));
  return std::string("data:image/png;base64,") + base64.get();
}

Pixbuf decodeBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return {};
  }
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GErrorOut error;
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
  // Always close, also after a failed write, or the loader complains when it is finalised.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr);
  if (!written || !closed) {
    return {};
  }
  // The loader owns the pixbuf and is released on return, so a reference of our own is needed.
  return Pixbuf::retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace

std::optional<PixelSize> thumbnailSize(int width, int height, int maxEdge) {
  if (width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // The cap of 1.0 means small images are never enlarged. With a maxEdge of 256, 4000 x 3000
  // becomes 256 x 192.
  double scale = std::min(double(maxEdge) / std::max(width, height), 1.0);
  // A very thin side would round to 0, so it is kept at 1: 2000 x 3 at a maxEdge of 100 gives 100
  // x 1.
  auto fit = [scale](int side) { return std::max(1, int(std::round(side * scale))); };
  return PixelSize{fit(width), fit(height)};
}

std::optional<std::string> thumbnailDataURIFromFile(const std::string& path, int maxEdge) {
  GErrorOut error;
  auto image = Pixbuf::adopt(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
  if (!image) {
    return std::nullopt;
  }
  return encode(image, maxEdge);
}

std::optional<std::string> thumbnailDataURIFromBytes(std::span<const std::uint8_t> bytes,
                                                     int maxEdge) {
  auto image = decodeBytes(bytes);
  if (!image) {
    return std::nullopt;
  }
  return encode(image, maxEdge);
}

std::string encodeThumbnailDataURI(const std::string& path, int maxEdge) {
  return thumbnailDataURIFromFile(path, maxEdge).value_or(std::string());
}

std::string encodeThumbnailDataURI(std::span<const std::uint8_t> bytes, int maxEdge) {
  return thumbnailDataURIFromBytes(bytes, maxEdge).value_or(std::string());
}

std::optional<PixelSize> pngSize(std::span<const std::uint8_t> bytes) {
  // Signature (8 bytes), then the IHDR chunk: length (4), "IHDR", width (4), height (4).
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size check comes first, since the comparisons and reads below reach up to byte 23.
  if (bytes.size() < 24 ||
      !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
      !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
    return std::nullopt;
  }
  auto readBigEndian = [&](std::size_t at) {
    // Bytes are widened before the shift; the bytes 0, 0, 1, 0 give 256.
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
           (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
  };
  std::uint32_t width = readBigEndian(16);
  std::uint32_t height = readBigEndian(20);
  // PNG limits both to 2^31 - 1; zero is invalid.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return std::nullopt;
  }
  return PixelSize{int(width), int(height)};
}

}  // namespace brindlet
