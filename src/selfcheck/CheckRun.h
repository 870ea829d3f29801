#pragma once

// The failure path every self-check shares: the check's body runs as a main-thread task, and
// the first error it throws ends the process through the delegate's fatal path (exit status 1 in
// testing mode), after the task's frame, and everything it held, is gone.

#include "Task.h"

namespace brindlet {

class ShellDoor;

void runCheck(ShellDoor& delegate, Task<> body);

}  // namespace brindlet
