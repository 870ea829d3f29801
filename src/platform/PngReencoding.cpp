/*
 * Decodes image bytes with gdk-pixbuf and encodes the result as PNG, returning it with its pixel
 * size, or nothing on empty input or a failed step.
 */
#include "PngReencoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "GObjectPtr.h"

namespace brindlet {

std::optional<ReencodedImage> reencodeAsPNG(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GErrorOut error;
  // A failed write has already filled the error, so the close then gets no slot for another.
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
  // Always close, also after a failed write, or the loader complains when it is finalised.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr);
  // The loader owns this pixbuf, so it isn't released here.
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!written || !closed || image == nullptr) {
    return std::nullopt;
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(image, &buffer, &length, "png", error.out(), nullptr)) {
    return std::nullopt;
  }
  GCharPtr png(buffer);
  return ReencodedImage{std::string(png.get(), length), gdk_pixbuf_get_width(image),
                        gdk_pixbuf_get_height(image)};
}

}  // namespace brindlet
