#pragma once

// What the tray really paints behind the status icon, read back from the X server. Trays that
// publish no colours (tint2's default panel, trayer) may be dark under a light theme; the
// symbol's ink is chosen against this instead.

#include <optional>

#include "Bitmap.h"
#include "StatusSymbol.h"

namespace brindlet {

// The colour of the icon window's pixels that `symbol` leaves bare (the symbol centred in the
// window, as the tray icon shows it, with a pixel's margin for its soft edge): the median by
// luminance, so a panel's border or gradient does not decide. A window with an alpha channel
// shows what the tray composites behind it, so the screen is read there instead. Nothing while
// the window is not shown, or when the symbol leaves too little of it bare.
std::optional<Ink> backgroundBehindIcon(unsigned long iconWindow, const Bitmap& symbol);

}  // namespace brindlet
