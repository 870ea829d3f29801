#include "TrayBackground.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

struct Sample {
  double luminance = 0;
  Ink colour;
};

// Whether the symbol, placed at (left, top) in the window, lays ink on or next to (x, y).
bool nearSymbol(const Bitmap& symbol, int left, int top, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int sx = x - left + dx;
      const int sy = y - top + dy;
      if (sx >= 0 && sy >= 0 && sx < symbol.width && sy < symbol.height &&
          symbol.rgba[(std::size_t(sy) * symbol.width + sx) * 4 + 3] != 0) {
        return true;
      }
    }
  }
  return false;
}

// The window's pixels as the X server shows them: its own, or the screen's under it when it is
// translucent (the tray composites it over its own drawing).
GObjectPtr<GdkPixbuf> shownPixels(GdkWindow* window, int width, int height) {
  if (gdk_visual_get_depth(gdk_window_get_visual(window)) != 32) {
    return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_window(window, 0, 0, width, height));
  }
  int x = 0;
  int y = 0;
  gdk_window_get_origin(window, &x, &y);
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_window(
      gdk_screen_get_root_window(gdk_window_get_screen(window)), x, y, width, height));
}

}  // namespace

std::optional<Ink> backgroundBehindIcon(unsigned long iconWindow, const Bitmap& symbol) {
  GdkDisplay* display = gdk_display_get_default();
  if (iconWindow == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return std::nullopt;
  }
  GdkWindow* window = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), iconWindow);
  if (window == nullptr || !gdk_window_is_viewable(window)) {
    return std::nullopt;
  }
  const int width = gdk_window_get_width(window);
  const int height = gdk_window_get_height(window);
  gdk_x11_display_error_trap_push(display);
  auto pixbuf = shownPixels(window, width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (!pixbuf) {
    return std::nullopt;
  }
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  // The image is centred in the window, as GTK's tray icon lays it out.
  const int left = (width - symbol.width) / 2;
  const int top = (height - symbol.height) / 2;
  std::vector<Sample> bare;
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf.get()); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf.get()); ++x) {
      if (nearSymbol(symbol, left, top, x, y)) {
        continue;
      }
      const guchar* pixel = pixels + std::ptrdiff_t(y) * stride + x * channels;
      const Ink colour{pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0};
      bare.push_back({0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue, colour});
    }
  }
  // A few stray pixels say nothing about the panel.
  if (bare.size() < 8 || bare.size() * 10 < std::size_t(width) * height) {
    return std::nullopt;
  }
  auto middle = bare.begin() + std::ptrdiff_t(bare.size() / 2);
  std::nth_element(bare.begin(), middle, bare.end(),
                   [](const Sample& a, const Sample& b) { return a.luminance < b.luminance; });
  return middle->colour;
}

}  // namespace brindlet
