#pragma once

// Which of our windows has the keyboard focus, and handing the focus to another window.

#include <optional>

namespace brindlet {

class NotePanel;

// True when one of this process's windows has the keyboard focus.
bool applicationHasFocus();
// True when the panel's window has the keyboard focus.
bool panelHasFocus(const NotePanel& panel);
// Asks the window manager to activate another client's window (_NET_ACTIVE_WINDOW, source
// "application"). False without an X display or for a null window.
bool requestActiveWindow(unsigned long window);

}  // namespace brindlet
