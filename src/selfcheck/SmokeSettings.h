#pragma once

// The scenario's second stretch: the settings window's compact page, its stacking above the
// fan, its rounded clipping, minimising and restoring the same window, occupied shortcuts found
// when it opens, the fan's dismissal and pin with the window in front, behind or minimised, and
// recording both shortcuts. It ends by clicking the page's image-collection switch.

#include "Task.h"

namespace brindlet {

class SmokeRun;

Task<> smokeSettingsWindow(SmokeRun& run);

}  // namespace brindlet
