#pragma once

// Handing the clipboard to the desktop's clipboard manager at quit (freedesktop.org's protocol:
// SAVE_TARGETS of the CLIPBOARD_MANAGER selection), waiting a bounded time. For the platform
// layer only: it names GTK types.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace brindlet {

// Asks the manager, if one runs, to take `targets` of `clipboard` (which we own), and runs the
// main loop meanwhile so GTK answers the manager's requests. Returns once the manager answered
// or took the clipboard over (`stillOwned` turns false), or after `seconds`: a manager that is
// slow or never answers cannot hold the quit. True when it answered or took the clipboard.
bool handOffToClipboardManager(GtkClipboard* clipboard, const std::vector<GdkAtom>& targets,
                               double seconds, const std::function<bool()>& stillOwned);

}  // namespace brindlet
