#include "SmokeStubs.h"

#include "AppDelegate.h"

namespace brindlet {

void installDismissalStubs(AppDelegate& app, StubPointer pointer) {
  app.fan().setDismissalProbes(
      [&app, pointer]() -> Point {
        const auto screen = app.fan().activeScreen();
        if (!screen) {
          return {};
        }
        const double x = screen->frame.x + screen->frame.width / 2;
        switch (pointer) {
          case StubPointer::keepOpen:
            return {x, screen->visibleFrame.maxY() - 100};
          case StubPointer::outside:
            return {x, screen->visibleFrame.maxY() - 400};
          case StubPointer::far:
            return {x, screen->visibleFrame.y + 10};
        }
        return {x, screen->visibleFrame.maxY() - 100};
      },
      [] { return 0u; });
}

}  // namespace brindlet
