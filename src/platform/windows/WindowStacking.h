#pragma once

// Where two of our panels stand in the window manager's stacking order.

namespace brindlet {

class NotePanel;

// True when both panels are mapped, `upper` is kept above other windows, and the window
// manager stacks it over `lower` (_NET_CLIENT_LIST_STACKING, bottom to top). False without an
// X display or a window manager that publishes the list. An unmanaged `upper` (out of the
// window manager's hands) is judged by the server's own stacking of the root's children.
bool panelStacksAbove(const NotePanel& upper, const NotePanel& lower);

// Asks the window manager to stack `upper` right over `lower`, without raising it further or
// moving the focus. Nothing unless both are mapped.
void stackPanelAbove(NotePanel& upper, const NotePanel& lower);

}  // namespace brindlet
