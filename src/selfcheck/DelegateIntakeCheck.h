#pragma once

// The clipboard-intake check run against the live application: the shell's smoke pasteboard,
// note store, intake slot and copy.

#include <cstdint>
#include <string>
#include <vector>

#include "IntakeCheck.h"
#include "Task.h"

namespace brindlet {

class ShellDoor;

// Throws StoreError invalidConfiguration outside testing mode (no testing data root or store).
IntakeCheckNeighbours intakeCheckNeighbours(ShellDoor& delegate);

// The delegate must outlive the task.
Task<std::vector<std::string>> checkClipboardIntake(ShellDoor& delegate,
                                                    std::vector<std::uint8_t> sample);

}  // namespace brindlet
