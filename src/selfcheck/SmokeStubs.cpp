#include "SmokeStubs.h"

#include "AppDelegate.h"
#include "SmokeRun.h"
#include "StandInPointerDesktop.h"

namespace brindlet {

void installDismissalStubs(SmokeRun& run, StubPointer pointer) {
  AppDelegate& app = run.app();
  run.desktop().standInPointer([&app, pointer]() -> Point {
    const auto screen = app.fan().activeScreen();
    if (!screen) {
      return {};
    }
    const double x = screen->frame.x + screen->frame.width / 2;
    // With a visible frame whose y is 0 and maxY() is 800, the cases give 700, 400 and 10.
    switch (pointer) {
      case StubPointer::keepOpen:
        return {x, screen->visibleFrame.maxY() - 100};
      case StubPointer::outside:
        return {x, screen->visibleFrame.maxY() - 400};
      case StubPointer::far:
        return {x, screen->visibleFrame.y + 10};
    }
    return {x, screen->visibleFrame.maxY() - 100};
  });
}

}  // namespace brindlet
