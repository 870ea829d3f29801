/*
 * Draws the fixed sample picture with cairo, a triangle over a plain field, and converts the
 * surface to a pixbuf for Image.
 */
#include "SampleImage.h"

#include <gdk/gdk.h>

#include "GObjectPtr.h"
#include "ImagePixbuf.h"

namespace brindlet {

std::optional<Image> drawSampleImage() {
  constexpr int kWidth = 480;
  constexpr int kHeight = 300;
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  auto cr = CairoPtr::adopt(cairo_create(surface.get()));
  // Drawn in bottom-left-origin coordinates, as the picture is described.
  cairo_translate(cr.get(), 0, kHeight);
  // With the shift above, this turns y upwards: the triangle's tip at y = 260 lands 40 pixels
  // below the top edge.
  cairo_scale(cr.get(), 1, -1);
  cairo_set_source_rgba(cr.get(), 0.5, 0.72, 0.8, 1.0);
  // Covers the whole surface, which starts out transparent, so the picture ends up opaque.
  cairo_rectangle(cr.get(), 0, 0, kWidth, kHeight);
  cairo_fill(cr.get());
  cairo_set_source_rgba(cr.get(), 0.15, 0.4, 0.4, 1.0);
  cairo_move_to(cr.get(), 0, 0);
  cairo_line_to(cr.get(), 200, 260);
  cairo_line_to(cr.get(), 480, 0);
  cairo_close_path(cr.get());
  cairo_fill(cr.get());
  cairo_surface_flush(surface.get());
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_get_from_surface(surface.get(), 0, 0, kWidth, kHeight));
  if (!pixbuf) {
    return std::nullopt;
  }
  return ImagePixbufAccess::wrap(std::move(pixbuf));
}

}  // namespace brindlet
