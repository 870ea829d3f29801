#pragma once

// The end-to-end scenario: drives the running application as a user would, stretch after
// stretch, checking after every action what the native side and the page show. A pass writes
// "macos-smoke.txt" into the folder, then quits (or, with --keep-open, stays up with the fan
// pinned open); the first failure ends the run through the failure path.

#include <span>
#include <string>

#include "Task.h"

namespace brindlet {

class ShellDoor;
class SmokeRun;
class StandInPointerDesktop;

// The stretches in the order they run. One not built yet ends the run, naming it.
struct SmokeStretch {
  const char* name;
  Task<> (*run)(SmokeRun&);  // nullptr: not built yet
};
std::span<const SmokeStretch> smokeStretches();

// The delegate and its desktop must outlive the task; without the desktop the run fails at once.
Task<> smoke(ShellDoor& app, StandInPointerDesktop* desktop, std::string folder);

}  // namespace brindlet
