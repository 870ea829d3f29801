#include "ScenarioPointer.h"

#include "ShellDoor.h"
#include "SmokeRun.h"
#include "StandInPointerDesktop.h"

namespace brindlet {

// The closure keeps a reference to the application, which must outlive it, but its own copy of the
// point.
void placeScenarioPointer(SmokeRun& run, ScenarioPoint point) {
  ShellDoor& app = run.app();
  run.desktop().standInPointer([&app, point]() -> Point {
    const auto screen = app.fan().activeScreen();
    if (!screen) {
      return {};
    }
    const double x = screen->frame.x + screen->frame.width / 2;
    switch (point) {
      case ScenarioPoint::keepOpen:
        // y grows upward: with a visible frame from 0 to 900, the three cases give 800, 500 and
        // 10.
        return {x, screen->visibleFrame.maxY() - 100};
      case ScenarioPoint::outside:
        return {x, screen->visibleFrame.maxY() - 400};
      case ScenarioPoint::far:
        return {x, screen->visibleFrame.y + 10};
    }
    return {x, screen->visibleFrame.maxY() - 100};
  });
}

}  // namespace brindlet
