#pragma once

// Where the X server sends a click: into the window whose input shape holds the point, found by
// walking down the window tree from the root. Under X11 this alone decides whether a panel that
// does not have the focus gets a first click (there is no activation click).

#include "Geometry.h"

namespace brindlet {

class NotePanel;

// Whether a click at the point (window coordinates: points from the panel's bottom-left corner)
// reaches the panel: the point lies in the panel's input shape on the server, and the window the
// server finds at that root position is the panel's or one inside it. False for a panel that is
// not mapped.
bool panelReceivesClickAt(const NotePanel& panel, Point windowPoint);

}  // namespace brindlet
