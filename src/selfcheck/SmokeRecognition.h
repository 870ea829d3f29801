#pragma once

// The scenario's last stretch: text recognition on an image note the scenario draws itself, the
// empty fan's quick-note button clicked through the panel to open the composer and Escape to
// close it, and the global hot-key check. The report and the end of the run follow it.

#include "Task.h"

namespace brindlet {

class SmokeRun;

Task<> smokeRecognitionComposerAndHotKeys(SmokeRun& run);

}  // namespace brindlet
