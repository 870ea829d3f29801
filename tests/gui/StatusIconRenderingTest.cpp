// The status icon's cell in a tray, as the X server shows it, follows every redraw of the
// symbol: the self-check's renderings are what a user sees, not a stale earlier symbol.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "PreferencesStore.h"
#include "StatusIconRendering.h"
#include "StatusItem.h"

#ifdef BRINDLET_TRAY_HOST

namespace brindlet {
namespace {

using testing::runUntil;

double brightness(const Bitmap& bitmap, int x, int y) {
  const Bitmap::Colour c = bitmap.at(x, y);
  return (c.red + c.green + c.blue) / 3;
}

TEST(StatusIconRenderingTest, TheRenderedCellFollowsThePinDotAndTheDimming) {
  testing::ChildProcess trayHost({BRINDLET_TRAY_HOST});
  testing::DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  AppDelegate& delegate = harness.delegate();
  const StatusItem& icon = *delegate.tray().statusItem();
  ASSERT_TRUE(runUntil([&] { return icon.frame().has_value(); }, 10)) << "never embedded";

  const int size = statusItemIconSize(icon);
  // The dot's centre, and a point on the bar across the top of the symbol.
  const int dotX = size - 3, dotY = size - 2;
  const Bitmap symbol = menuBarSymbol(size, false);
  const int barX = size / 2 - 4;
  int barY = -1;
  for (int y = 0; y < size && barY < 0; ++y) {
    if (symbol.at(barX, y).alpha > 0.99) {
      barY = y;
    }
  }
  ASSERT_GE(barY, 0);

  // Redraws the symbol for a state, then waits for the cell to show what is expected of it.
  const auto shows = [&](bool pinned, bool collect, bool dot, bool black) {
    auto preferences = delegate.stores().preferences()->value();
    preferences.collectImages = collect;
    delegate.stores().preferences()->save(preferences);
    delegate.fan().setPinned(pinned);
    delegate.tray().updateStatusIndicator();
    return runUntil(
        [&] {
          const auto cell = renderStatusItem(icon);
          if (!cell || cell->width < size || cell->height < size) {
            return false;
          }
          const double background = brightness(*cell, 0, 0);
          const double dotShade = brightness(*cell, dotX, dotY);
          const double barShade = brightness(*cell, barX, barY);
          return (dot ? dotShade < 0.3 : std::abs(dotShade - background) < 0.02) &&
                 (black ? barShade < 0.1 : barShade > 0.4 && barShade < background - 0.2);
        },
        5);
  };
  EXPECT_TRUE(shows(true, true, true, true)) << "pinned: the dot and a black symbol";
  EXPECT_TRUE(shows(false, true, false, true)) << "unpinned: the dot has gone";
  EXPECT_TRUE(shows(false, false, false, false)) << "collection off: a grey symbol";
  EXPECT_TRUE(shows(true, true, true, true)) << "and back to black with the dot";
}

}  // namespace
}  // namespace brindlet

#endif
