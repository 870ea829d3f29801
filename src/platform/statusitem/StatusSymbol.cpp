#include "StatusSymbol.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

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

// Symbols are drawn for a 17 × 15 box; larger tray icons scale it up.
double symbolScale(int size) {
  return std::max(1.0, std::min(size / 18.0, size / 16.0));
}

// Fills the current path, grown by `spread` pixels on every side when it is not 0.
void fillSpread(cairo_t* cr, double spread) {
  if (spread > 0) {
    cairo_set_line_width(cr, 2 * spread);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

// The bar, the disc over the rounded frame and, when pinned, the dot in the lower-right corner,
// each grown by `spread` pixels on every side (for an outline), in the current source.
void drawShapes(cairo_t* cr, int size, bool pinned, double spread) {
  const double w = size;
  const double h = size;
  const double scale = symbolScale(size);
  cairo_save(cr);
  cairo_translate(cr, (w - 17 * scale) * 0.5, (h - 15 * scale) * 0.5);
  cairo_scale(cr, scale * 17.0 / 18.0, scale * 15.0 / 16.0);
  // In the box's units, so the spread stays about `spread` pixels.
  const double boxSpread = spread / scale;
  roundedRect(cr, 1, 1.2, 16, 1.4, 0.7);
  fillSpread(cr, boxSpread);
  roundedRect(cr, 4, 4, 10, 8.5, 2);
  cairo_set_line_width(cr, 1.5 + 2 * boxSpread);
  cairo_stroke(cr);
  oval(cr, 7.4, 2.4, 3.2, 3.2);
  fillSpread(cr, boxSpread);
  cairo_restore(cr);
  if (pinned) {
    // A 3-pixel dot in the lower right corner at every size: the marker stays a marker.
    oval(cr, w - 4, h - 3, 3, 3);
    fillSpread(cr, spread);
  }
}

}  // namespace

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

SymbolInks panelSymbolInks(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::dark:
      return {Ink{1, 1, 1}, std::nullopt};
    case ColorScheme::light:
      return {Ink{0, 0, 0}, std::nullopt};
    case ColorScheme::unknown:
      break;
  }
  return {Ink{0, 0, 0}, Ink{1, 1, 1}};
}

Bitmap drawStatusSymbol(int size, bool pinned, double alpha, Ink ink) {
  return drawStatusSymbol(size, pinned, alpha, SymbolInks{ink, std::nullopt});
}

Bitmap drawStatusSymbol(int size, bool pinned, double alpha, const SymbolInks& inks) {
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  auto cr = CairoPtr::adopt(cairo_create(surface.get()));
  // Drawn opaque, then laid down at the alpha, so overlapping shapes stay even.
  cairo_push_group(cr.get());
  if (inks.outline) {
    // A pixel at the usual panel sizes, a little more for large cells.
    const double spread = std::max(1.0, 0.75 * symbolScale(size));
    cairo_save(cr.get());
    cairo_set_source_rgb(cr.get(), inks.outline->red, inks.outline->green, inks.outline->blue);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    drawShapes(cr.get(), size, pinned, spread);
    cairo_restore(cr.get());
  }
  cairo_set_source_rgb(cr.get(), inks.ink.red, inks.ink.green, inks.ink.blue);
  drawShapes(cr.get(), size, pinned, 0);
  cairo_pop_group_to_source(cr.get());
  cairo_paint_with_alpha(cr.get(), alpha);
  cairo_surface_flush(surface.get());
  return toBitmap(surface.get());
}

}  // namespace brindlet
