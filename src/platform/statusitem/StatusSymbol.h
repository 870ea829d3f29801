#pragma once

// The status symbol as a function of its inputs alone: the cell size, the pinned dot, the
// dimming and the ink. In an XEmbed tray it is a template image: one ink, which the tray chooses
// (its published foreground, else what it paints behind the icon), and only the alpha varies. A
// StatusNotifierItem host paints its panel in its own process, where nothing of it can be read:
// there the ink follows the desktop's colour scheme, and without one the symbol is outlined in
// the other tone so that it reads on light and dark panels alike.

#include <optional>

#include "Bitmap.h"
#include "DesktopColorScheme.h"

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

// The symbol's ink and, where the panel's shade is unknown, an outline around every shape.
struct SymbolInks {
  Ink ink;
  std::optional<Ink> outline;
  bool operator==(const SymbolInks&) const = default;
};

// For a panel painted where we cannot see it: white on a dark desktop, black on a light one, and
// black outlined in white when the desktop publishes neither.
SymbolInks panelSymbolInks(ColorScheme scheme);

// A bar with a disc over a rounded frame, drawn for a 17 × 15 box centred in the size × size
// cell (scaled up for larger cells), plus a 3-pixel dot in the lower-right corner when pinned;
// everything in `ink`, laid down as one layer at `alpha` (1, or 0.45 when collection is off).
Bitmap drawStatusSymbol(int size, bool pinned, double alpha, Ink ink);
// The same with an outline, when `inks` has one: every shape widened by about a pixel in the
// outline's tone, under the ink, all laid down together at `alpha`.
Bitmap drawStatusSymbol(int size, bool pinned, double alpha, const SymbolInks& inks);

}  // namespace brindlet
