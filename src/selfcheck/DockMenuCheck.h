#pragma once

// The taskbar (Dock) menu checked against the live application: its four items and their
// labels in every locale, no Quit of its own, every item reaching the running copy's actions,
// and what each action does to the real state, without touching the desktop's clipboard.
// A pass writes "checks.txt" into the folder, prints the count and quits.

#include <string>

#include "Task.h"

namespace brindlet {

class ShellDoor;

Task<> checkDockMenu(ShellDoor& delegate, std::string folder);

}  // namespace brindlet
