#pragma once

// Runs another program, or another launch of this one, and awaits its end on the main loop, so
// that the main loop can answer it meanwhile (a launch of this program talks to the running copy
// over the session bus).

#include <optional>
#include <string>
#include <vector>

#include "Task.h"

namespace brindlet {

// The program's exit status; nothing when it could not be started, was ended by a signal, or
// was still running after `bound` seconds (it is then killed).
Task<std::optional<int>> runProgram(std::vector<std::string> words, double bound);

}  // namespace brindlet
