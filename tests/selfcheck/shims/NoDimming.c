/* Loaded into the application (LD_PRELOAD) to break dimming for a test: every paint at an alpha
   paints at full strength, so the status symbol looks the same with image collection off. */

#include <cairo.h>

void cairo_paint_with_alpha(cairo_t* cr, double alpha) {
  (void)alpha;
  cairo_paint(cr);
}
