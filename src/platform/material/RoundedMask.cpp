/*
 * Draws a small rounded rectangle once into an alpha-only image, then paints through it at any
 * size by scaling nine slices separately. The outline comes from traceRoundedRectangle, which the
 * panel clip and the material views also use for their own clipping.
 */
#include "RoundedMask.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GObjectPtr.h"

namespace brindlet {

// The later members are computed from the earlier ones, so their declaration order matters. Radius
// 12 gives inset 12 and size 25; 12.5 gives 13 and 27. A negative, infinite or NaN radius counts
// as 0, a single opaque pixel.
RoundedMask::RoundedMask(double radius)
    : radius_(std::isfinite(radius) ? std::max(radius, 0.0) : 0.0),
      inset_(int(std::ceil(radius_))),
      size_(2 * inset_ + 1) {
  surface_ = CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, size_, size_));
  auto cr = CairoPtr::adopt(cairo_create(surface_.get()));
  cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
  traceRoundedRectangle(cr.get(), size_, size_, radius_);
  cairo_fill(cr.get());
  // alphaAt reads the pixel memory directly, so cairo has to finish its drawing first.
  cairo_surface_flush(surface_.get());
}

std::uint8_t RoundedMask::alphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= size_ || y >= size_) {
    return 0;
  }
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  // Rows are a stride apart, which cairo may pad beyond the width.
  return data[y * cairo_image_surface_get_stride(surface_.get()) + x];
}

void RoundedMask::paintStretched(cairo_t* cr, double width, double height) const {
  if (width <= 0 || height <= 0) {
    return;
  }
  // Nine slices: corners keep their size (shrunk only when the target is smaller than two
  // corners), edges stretch along one axis, the centre along both.
  double insetX = std::min<double>(inset_, width / 2);
  // A target 16 high with inset 12 gets two corner rows of 8; the middle row is then 0 high and is
  // skipped below, before anything divides by it.
  double insetY = std::min<double>(inset_, height / 2);
  const double source[4] = {0, double(inset_), double(inset_ + 1), double(size_)};
  const double targetX[4] = {0, insetX, width - insetX, width};
  const double targetY[4] = {0, insetY, height - insetY, height};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      double w = targetX[column + 1] - targetX[column];
      double h = targetY[row + 1] - targetY[row];
      if (w <= 0 || h <= 0) {
        continue;
      }
      // Image pixels per target unit: with inset 12 and width 100, the corner columns get 12 / 12
      // = 1 and the middle one 1 / 76.
      double scaleX = (source[column + 1] - source[column]) / w;
      double scaleY = (source[row + 1] - source[row]) / h;
      cairo_save(cr);
      cairo_rectangle(cr, targetX[column], targetY[row], w, h);
      cairo_clip(cr);
      auto pattern = CairoPatternPtr::adopt(cairo_pattern_create_for_surface(surface_.get()));
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      // A stretched one-pixel strip must repeat that strip only; smoothing would blend in the
      // neighbouring corner rows.
      if (row == 1 || column == 1) {
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
      }
      cairo_matrix_t matrix;
      // Pattern space = user space mapped onto the image slice.
      cairo_matrix_init_scale(&matrix, scaleX, scaleY);
      // Makes each slice's target start land on its source start: in the right column of that
      // example, x = 88 reads image column 13 and x = 100 reads 25.
      cairo_matrix_translate(&matrix, -targetX[column] + source[column] / scaleX,
                             -targetY[row] + source[row] / scaleY);
      cairo_pattern_set_matrix(pattern.get(), &matrix);
      cairo_mask(cr, pattern.get());
      cairo_restore(cr);
    }
  }
}

void traceRoundedRectangle(cairo_t* cr, double width, double height, double radius) {
  radius = std::clamp(radius, 0.0, std::min(width, height) / 2);
  constexpr double kQuarter = std::numbers::pi / 2;
  // Starts afresh, so no line is drawn from an earlier current point. Cairo joins each arc to the
  // one before with a straight line, which makes the edges.
  cairo_new_sub_path(cr);
  cairo_arc(cr, width - radius, radius, radius, -kQuarter, 0);
  cairo_arc(cr, width - radius, height - radius, radius, 0, kQuarter);
  cairo_arc(cr, radius, height - radius, radius, kQuarter, 2 * kQuarter);
  cairo_arc(cr, radius, radius, radius, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
}

RoundedMask roundedMask(double radius) {
  return RoundedMask(radius);
}

}  // namespace brindlet
