#pragma once

// The scenario's third stretch: the image-collection switch saved, the three appearances as the
// fan shows them, the language selector, the hints for occupied shortcuts and the settings
// window growing to show them, an explicit edit clearing one hint, the page's pin switch with the
// menu-bar dot, a selection collected while pinned, and closing the settings window.

#include "Task.h"

namespace brindlet {

class SmokeRun;

Task<> smokeAppearanceAndLocale(SmokeRun& run);

}  // namespace brindlet
