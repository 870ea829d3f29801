#pragma once

// Where the scenario puts the pointer while it drives the application, so that where the real
// pointer happens to rest never opens or closes the fan behind its back.

namespace brindlet {

class SmokeRun;

enum class ScenarioPoint {
  keepOpen,  // in the top band of the active screen: the fan stays open
  outside,   // well below the fan: the fan may close
  far,       // near the bottom of the screen
};

// From now on the shell reads the pointer at that place of the active screen (looked up at
// every reading) and no mouse button held.
void placeScenarioPointer(SmokeRun& run, ScenarioPoint point);

}  // namespace brindlet
