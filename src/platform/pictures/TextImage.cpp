/*
 * Paints black text on a white cairo surface and copies the result into a pixbuf that becomes the
 * Image. Cairo calls on a failed surface or context do nothing, so the one check, on the pixbuf at
 * the end, covers the earlier steps too.
 */
#include "TextImage.h"

#include <gdk/gdk.h>

#include "GObjectPtr.h"
#include "ImagePixbuf.h"

namespace brindlet {

std::optional<Image> drawTextImage(int width, int height, const std::string& text, double size,
                                   double x, double y) {
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  auto cr = CairoPtr::adopt(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_rectangle(cr.get(), 0, 0, width, height);
  cairo_fill(cr.get());
  cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr.get(), size);
  cairo_font_extents_t font;
  cairo_font_extents(cr.get(), &font);
  // Cairo places the baseline; the box's bottom is one descent below it. Rows count from the top.
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  // With height 100, y 10 and a descent of 5, the baseline lands on row 85 and the box's bottom on
  // row 90, 10 above the lower edge.
  cairo_move_to(cr.get(), x, height - y - font.descent);
  cairo_show_text(cr.get(), text.c_str());
  cairo_surface_flush(surface.get());
  auto pixbuf =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, width, height));
  if (!pixbuf) {
    return std::nullopt;
  }
  return ImagePixbufAccess::wrap(std::move(pixbuf));
}

}  // namespace brindlet
