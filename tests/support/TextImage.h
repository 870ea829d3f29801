#pragma once

// Test images drawn with cairo and Pango: lines of text in a given font, or shapes only.

#include <pango/pangocairo.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brindlet::testing {

struct DrawnText {
  std::string text;
  std::string font;  // Pango font description, e.g. "Sans 28"
  double x = 0;
  double y = 0;
  double gray = 0;  // 0 black … 1 white
};

struct DrawnBox {
  double x, y, width, height;
  double red, green, blue;
};

// Writes a PNG of the given size on a light background; false when cairo fails.
inline bool writeDrawing(const std::filesystem::path& file, int width, int height,
                         const std::vector<DrawnBox>& boxes, const std::vector<DrawnText>& texts,
                         double background = 1.0) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, background, background, background);
  cairo_paint(cr);
  for (const auto& box : boxes) {
    cairo_set_source_rgb(cr, box.red, box.green, box.blue);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
  }
  for (const auto& drawn : texts) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(drawn.font.c_str());
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, drawn.text.c_str(), -1);
    cairo_set_source_rgb(cr, drawn.gray, drawn.gray, drawn.gray);
    cairo_move_to(cr, drawn.x, drawn.y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
  }
  const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace brindlet::testing
