#pragma once

// The status icon as the user sees it, in a light and a dark appearance, with image collection
// on and off, unpinned and pinned: an untinted one-colour symbol drawn at exactly the tray's
// icon size, dimmed (not hidden) while collection is off, as bright as a plain reference icon
// beside it; pinning adds only the small dot at the bottom right; the desktop's clipboard is
// left alone. A pass writes a PNG per state and "checks.txt", prints the count and quits.

#include <string>

#include "Task.h"

namespace brindlet {

class AppDelegate;

// The launcher's entry: marks the self-check as started, then starts the check when the
// command line names a folder and the status icon exists.
void checkStatusIcon(AppDelegate& delegate);

Task<> statusIconCheck(AppDelegate& delegate, std::string folder);

}  // namespace brindlet
