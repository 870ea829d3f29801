#pragma once

// A move drag of a panel started from a recorded mouse-down: an input matter, so it lives beside
// the event monitor that records the press.

#include "EventMonitor.h"

namespace brindlet {

class NotePanel;

// Hands the pointer to the window manager to move the panel, from a recorded mouse-down, until
// the button is released. False when the panel has no window.
bool beginPanelMoveDrag(NotePanel& panel, const LocalEvent& mouseDown);

}  // namespace brindlet
