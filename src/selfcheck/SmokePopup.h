#pragma once

// The scenario's fourth stretch: the real menu-bar popup with its four rows, on screen and
// opaque, every row lit under a synthetic pointer while the application is inactive and cleared
// when the pointer leaves; then a collected selection peeking the fan without pinning it, and
// the fan closing by itself after the peek. It ends with the fan revealed at the keep-open point.

#include "Task.h"

namespace brindlet {

class SmokeRun;

Task<> smokeStatusPopupAndPeek(SmokeRun& run);

}  // namespace brindlet
