#pragma once

// The status symbol as a function of its inputs alone: the cell size, the pinned dot, the
// dimming and the ink. It is a template image: one ink, which the tray chooses (its published
// foreground, else what it paints behind the icon), and only the alpha varies.

#include <optional>

#include "Bitmap.h"

namespace brindlet {

struct Ink {
  double red = 0;
  double green = 0;
  double blue = 0;
  bool operator==(const Ink&) const = default;
};

// The tray's foreground when it publishes one; otherwise black or white, whichever stands out
// more from what the tray paints behind the icon; without that, what the theme implies: white on
// a dark theme, black on a light one.
Ink templateInk(std::optional<Ink> trayForeground, std::optional<Ink> background, bool darkTheme);

// Black or white, whichever has the higher contrast ratio against `background`.
Ink inkAgainst(const Ink& background);

// A bar with a disc over a rounded frame, drawn for a 17 × 15 box centred in the size × size
// cell (scaled up for larger cells), plus a 3-pixel dot in the lower-right corner when pinned;
// everything in `ink`, laid down as one layer at `alpha` (1, or 0.45 when collection is off).
Bitmap drawStatusSymbol(int size, bool pinned, double alpha, Ink ink);

}  // namespace brindlet
