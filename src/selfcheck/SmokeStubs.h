#pragma once

// Fixed answers for the fan's dismissal timer while the scenario drives the application, so
// that where the real pointer happens to be never opens or closes the fan behind its back.

namespace brindlet {

class AppDelegate;

enum class StubPointer {
  keepOpen,  // in the top band of the active screen: the fan stays open
  outside,   // well below the fan: the fan may close
  far,       // near the bottom of the screen
};

// The pointer is looked up on the active screen at every call; no mouse button is ever held.
void installDismissalStubs(AppDelegate& app, StubPointer pointer);

}  // namespace brindlet
