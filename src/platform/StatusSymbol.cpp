/*
 * Draws the status symbol with cairo and chooses black or white ink to suit a background.
 * drawStatusSymbol paints into an ARGB surface, which toBitmap then converts into plain RGBA
 * bytes.
 */
#include "StatusSymbol.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

// Four quarter arcs, which cairo joins with straight edges. The new sub-path avoids a line from an
// earlier point; r must not exceed half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A unit circle under a stretched matrix. Points are transformed as they are added, so the restore
// leaves the path alone and a later stroke keeps an even width. Width and height must not be zero,
// or the matrix can't be inverted.
void oval(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Cairo keeps premultiplied native-endian words; the bitmap wants straight RGBA bytes.
Bitmap toBitmap(cairo_surface_t* surface) {
  Bitmap bitmap;
  bitmap.width = cairo_image_surface_get_width(surface);
  bitmap.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
  std::size_t out = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint32_t word = row[x];
      const unsigned alpha = word >> 24;
      auto straight = [alpha](unsigned premultiplied) {
        // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. Alpha 0 would divide by zero, so it gives 0.
        return alpha == 0 ? 0u : std::min(255u, (premultiplied * 255 + alpha / 2) / alpha);
      };
      bitmap.rgba[out++] = std::uint8_t(straight((word >> 16) & 0xff));
      bitmap.rgba[out++] = std::uint8_t(straight((word >> 8) & 0xff));
      bitmap.rgba[out++] = std::uint8_t(straight(word & 0xff));
      bitmap.rgba[out++] = std::uint8_t(alpha);
    }
  }
  return bitmap;
}

}  // namespace

// Compares contrast ratios on linear light. A grey of 0.5 has luminance of about 0.214, so white
// scores about 3.98 and black 5.28: black wins. A tie also gives black.
Ink inkAgainst(const Ink& background) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(background.red) + 0.7152 * linear(background.green) +
                           0.0722 * linear(background.blue);
  const double againstWhite = 1.05 / (luminance + 0.05);
  const double againstBlack = (luminance + 0.05) / 0.05;
  return againstWhite > againstBlack ? Ink{1, 1, 1} : Ink{0, 0, 0};
}

Ink templateInk(std::optional<Ink> trayForeground, std::optional<Ink> background, bool darkTheme) {
  if (trayForeground) {
    return *trayForeground;
  }
  if (background) {
    return inkAgainst(*background);
  }
  return darkTheme ? Ink{1, 1, 1} : Ink{0, 0, 0};
}

Bitmap drawStatusSymbol(int size, bool pinned, double alpha, Ink ink) {
  const double w = size;
  const double h = size;
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  auto cr = CairoPtr::adopt(cairo_create(surface.get()));
  // Drawn opaque, then laid down at the alpha, so overlapping shapes stay even.
  cairo_push_group(cr.get());
  cairo_set_source_rgb(cr.get(), ink.red, ink.green, ink.blue);
  cairo_save(cr.get());
  // Symbols are drawn for a 17 × 15 box; larger tray icons scale it up.
  const double scale = std::max(1.0, std::min(w / 18, h / 16));
  // Centres the box: size 36 gives scale 2 and offsets of 1 and 3. Below 18 the scale stays 1, so
  // at 16 the x offset is -0.5.
  cairo_translate(cr.get(), (w - 17 * scale) * 0.5, (h - 15 * scale) * 0.5);
  // The shapes below use 18 × 16 units, squeezed here into the 17 × 15 box.
  cairo_scale(cr.get(), scale * 17.0 / 18.0, scale * 15.0 / 16.0);
  roundedRect(cr.get(), 1, 1.2, 16, 1.4, 0.7);
  cairo_fill(cr.get());
  roundedRect(cr.get(), 4, 4, 10, 8.5, 2);
  cairo_set_line_width(cr.get(), 1.5);
  cairo_stroke(cr.get());
  // Centred at (9, 4), on the middle of the frame's top edge.
  oval(cr.get(), 7.4, 2.4, 3.2, 3.2);
  cairo_fill(cr.get());
  // Back to cell pixels, so the dot below isn't scaled.
  cairo_restore(cr.get());
  if (pinned) {
    // A 3-pixel dot in the lower right corner at every size: the marker stays a marker.
    oval(cr.get(), w - 4, h - 3, 3, 3);
    cairo_fill(cr.get());
  }
  cairo_pop_group_to_source(cr.get());
  cairo_paint_with_alpha(cr.get(), alpha);
  // Pending drawing must reach memory before toBitmap reads the pixels directly.
  cairo_surface_flush(surface.get());
  return toBitmap(surface.get());
}

}  // namespace brindlet
