#pragma once

// The status icon as the user sees it, on a light and on a dark tray (the tray is asked to
// switch), with image collection on and off, unpinned and pinned: a one-ink symbol in the ink
// the tray asks for, drawn at exactly the tray's icon size, its ink standing out from the cell
// (dark on light, light on dark) as much as a plain reference icon's beside it, dimmed to 0.45 of
// that contrast (not hidden) while collection is off; pinning adds only the small dot at the
// bottom right; the desktop's clipboard is left alone. A pass writes a PNG per state and
// "checks.txt", prints the count and quits.

#include <string>

#include "Task.h"

namespace brindlet {

class ShellDoor;

// The launcher's entry: starts the check when the command line names a folder and the status
// icon exists.
void checkStatusIcon(ShellDoor& delegate);

Task<> statusIconCheck(ShellDoor& delegate, std::string folder);

}  // namespace brindlet
