/*
 * Paints a synthetic RGB picture and returns it as PNG bytes. The pixels depend only on the size
 * and the seed, so equal arguments paint the same picture and the next seed shifts the pattern. An
 * empty string means the encoding failed.
 */
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <string>

#include "GObjectPtr.h"

namespace brindlet::bench {

// Screenshot-like pixels: flat panels, a gradient and some text-like stripes.
inline std::string screenshotPNG(int width, int height, int seed) {
  auto pixbuf = brindlet::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows lie stride bytes apart, which can be more than width * 3 because GdkPixbuf may pad
      // them.
      guchar* pixel = pixels + y * stride + x * 3;
      // Cells of 320 by 200 pixels: with seed 0, x = 320 and y = 400 give (1 + 2) % 3 == 0, a
      // panel.
      const bool panel = (x / 320 + y / 200 + seed) % 3 == 0;
      const bool stripe = (y % 24) < 12 && ((x * 7 + y * 3 + seed * 11) % 97) < 50;
      pixel[0] = static_cast<guchar>(panel ? 240 : (x * 255 / width));
      pixel[1] = static_cast<guchar>(stripe ? 30 : (y * 255 / height));
      pixel[2] = static_cast<guchar>((seed * 40 + (panel ? 200 : 90)) % 256);
    }
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "png", nullptr, nullptr)) {
    return {};
  }
  std::string bytes(buffer, length);
  g_free(buffer);
  return bytes;
}

}  // namespace brindlet::bench
