#pragma once

// Whether one of our own windows is where the pointer is, decided from what GTK and our panels
// already know of their geometry: no request to the X server, so it costs nothing per event.

#include "Geometry.h"

namespace brindlet {

// A point in the global space lies in a shown window of ours that takes the mouse there (a
// panel letting clicks through does not). Windows embedded in another client's window (the
// tray icon) know their place only from the server: counted only with `askServerForEmbedded`,
// one round trip each.
bool ownWindowTakesPointerAt(Point global, bool askServerForEmbedded);

}  // namespace brindlet
