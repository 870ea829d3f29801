#pragma once

// Measures of a status icon as the tray shows it: its cell's background, the ink that stands out
// from it (how much, and whether lighter or darker), and whether an image carries one ink only.

#include "Bitmap.h"
#include "StatusSymbol.h"

namespace brindlet {

// The mean of red, green and blue.
double luminance(const Bitmap::Colour& colour);
double luminance(const Ink& ink);

// The colour most of the cell shows: the symbol covers only a small part of it.
Bitmap::Colour cellBackground(const Bitmap& cell);

struct InkMeasure {
  // Pixels whose luminance differs clearly (more than 0.1) from the background.
  int inkPixels = 0;
  // The largest difference in luminance from the background, positive when that pixel is
  // lighter: a full-strength ink shows its whole contrast, a dimmed one a share of it.
  double contrast = 0;
};
InkMeasure measureInk(const Bitmap& cell, const Bitmap::Colour& background);

// True when the image shows something and every pixel of it that is not mostly transparent has
// the ink's colour (antialiased edges are stored with little alpha, hence rounding).
bool carriesOnlyInk(const Bitmap& image, const Ink& ink);

}  // namespace brindlet
