#pragma once

// The scenario's fifth stretch: Space opens the full note in a taller fan and Escape closes it,
// a card's text selected and collected with the text shortcut as the page sees it, the open
// shortcut closing and reopening the fan, a note from another display with its readable file
// name, editing that note, and tearing it off into a floating window and closing it.

#include "Task.h"

namespace brindlet {

class SmokeRun;

Task<> smokePreviewCollectEditAndFloat(SmokeRun& run);

}  // namespace brindlet
