#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "GObjectPtr.h"

namespace brindlet::bench {

// A photo-like picture saved as PNG: smooth gradients with mild grain, or (noise) incompressible
// random pixels, at the given zlib level ("0" to "9"). Other seeds give other pictures.
inline bool writePhotoPNG(const std::string& path, int width, int height, bool noise,
                          const char* compression, guint32 seed = 11) {
  auto pixbuf = brindlet::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  GRand* rand = g_rand_new_with_seed(seed);
  for (int y = 0; y < height; ++y) {
    guchar* row = pixels + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < width; ++x) {
      if (noise) {
        const guint32 value = g_rand_int(rand);
        std::memcpy(row + 3 * x, &value, 3);
      } else {
        const int grain = int(g_rand_int_range(rand, -6, 7));
        row[3 * x] = guchar(std::clamp(255 * x / width + grain, 0, 255));
        row[3 * x + 1] = guchar(std::clamp(255 * y / height + grain, 0, 255));
        row[3 * x + 2] = guchar(std::clamp(128 + grain + (x ^ y) % 32, 0, 255));
      }
    }
  }
  g_rand_free(rand);
  return gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", nullptr, "compression", compression,
                         nullptr) != FALSE;
}

}  // namespace brindlet::bench
