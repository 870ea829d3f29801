#pragma once

// The mask every blur surface is cut with: an opaque rounded rectangle of corner radius r on a
// (2r+1)×(2r+1) image, stretched to any size by keeping r-wide borders and stretching the
// middle row and column, so the corners stay round.

#include <cstdint>

#include "GObjectPtr.h"

namespace brindlet {

class RoundedMask {
 public:
  explicit RoundedMask(double radius);

  double radius() const { return radius_; }
  // Pixels per side of the image.
  int size() const { return size_; }
  // Coverage of one pixel of the image, 0 (outside) to 255 (inside).
  std::uint8_t alphaAt(int x, int y) const;

  // Paints the current source of `cr` through the mask stretched over (0, 0, width, height).
  void paintStretched(cairo_t* cr, double width, double height) const;

 private:
  double radius_ = 0;
  int inset_ = 0;
  int size_ = 1;
  CairoSurfacePtr surface_;
};

RoundedMask roundedMask(double radius);

// Adds a rounded rectangle at (0, 0) as a new sub-path; the radius is clamped to fit.
void traceRoundedRectangle(cairo_t* cr, double width, double height, double radius);

}  // namespace brindlet
