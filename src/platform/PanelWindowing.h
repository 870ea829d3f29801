#pragma once

// What floating windows need of their panel beyond NotePanel: the whole window's alpha
// (through the compositor; without one the window stays opaque) and a move drag handed to the
// window manager.

#include "EventMonitor.h"

namespace brindlet {

class NotePanel;

void setPanelAlpha(NotePanel& panel, double alpha);
double panelAlpha(const NotePanel& panel);

// Moves the panel with the pointer from the recorded button press until the button is
// released. False when the panel has no window.
bool beginPanelMoveDrag(NotePanel& panel, const LocalEvent& press);

}  // namespace brindlet
