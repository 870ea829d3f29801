// The status icon's cell in a tray, as the X server shows it, follows every redraw of the
// symbol: the self-check's renderings are what a user sees, not a stale earlier symbol.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "PreferencesStore.h"
#include "StatusIconRendering.h"
#include "StatusItem.h"
#include "TrayAppearance.h"

#ifdef BRINDLET_TRAY_HOST

namespace brindlet {
namespace {

using testing::runUntil;

double brightness(const Bitmap& bitmap, int x, int y) {
  const Bitmap::Colour c = bitmap.at(x, y);
  return (c.red + c.green + c.blue) / 3;
}

// The symbol's ink where it is strongest (its lightest pixel on a dark cell, its darkest on a
// light one) and the cell's own shade, as the X server shows the icon; -1 while not shown.
std::pair<double, double> inkAndCellOf(const StatusItem& icon) {
  const auto cell = renderStatusItem(icon);
  if (!cell) {
    return {-1, -1};
  }
  double darkest = 1;
  double lightest = 0;
  for (int y = 0; y < cell->height; ++y) {
    for (int x = 0; x < cell->width; ++x) {
      darkest = std::min(darkest, brightness(*cell, x, y));
      lightest = std::max(lightest, brightness(*cell, x, y));
    }
  }
  const double background = brightness(*cell, 0, 0);
  return {background < 0.5 ? lightest : darkest, background};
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

  // The tray host's light cells ask for a dark ink.
  const auto foreground = trayForeground();
  ASSERT_TRUE(foreground);
  const double ink = (foreground->red + foreground->green + foreground->blue) / 3;
  ASSERT_LT(ink, 0.3);

  // Redraws the symbol for a state, then waits for the cell to show what is expected of it.
  const auto shows = [&](bool pinned, bool collect, bool dot, bool full) {
    auto preferences = delegate.stores().preferences().value();
    preferences.collectImages = collect;
    delegate.stores().preferences().save(preferences);
    if (pinned) {
      delegate.fan().pinNotes();
    } else {
      delegate.fan().collapse();
    }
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
          const double dimmed = 0.45 * ink + 0.55 * background;
          return (dot ? dotShade < background - 0.4 : std::abs(dotShade - background) < 0.02) &&
                 std::abs(barShade - (full ? ink : dimmed)) < 0.05;
        },
        5);
  };
  EXPECT_TRUE(shows(true, true, true, true)) << "pinned: the dot and the symbol in the tray's ink";
  EXPECT_TRUE(shows(false, true, false, true)) << "unpinned: the dot has gone";
  EXPECT_TRUE(shows(false, false, false, false)) << "collection off: 0.45 of the ink";
  EXPECT_TRUE(shows(true, true, true, true)) << "and back to full ink with the dot";
}

// The symbol is a template: the tray tints it. A tray that turns dark publishes a light
// foreground, and the symbol follows at once, so it never vanishes on a dark panel.
TEST(StatusIconRenderingTest, TheSymbolTakesTheTraysForegroundAndFollowsItToADarkTray) {
  testing::ChildProcess trayHost({BRINDLET_TRAY_HOST});
  testing::DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  const StatusItem& icon = *harness.delegate().tray().statusItem();
  ASSERT_TRUE(runUntil([&] { return icon.frame().has_value(); }, 10)) << "never embedded";
  ASSERT_TRUE(runUntil([&] { return trayForeground().has_value(); }, 5));
  const Ink light = *trayForeground();
  EXPECT_EQ(icon.ink(), light);

  const auto inkAndCell = [&] { return inkAndCellOf(icon); };
  auto [ink, cell] = inkAndCell();
  EXPECT_GT(cell, 0.9);
  EXPECT_LT(ink, 0.3);

  ASSERT_TRUE(requestTrayAppearance(true));
  ASSERT_TRUE(runUntil([&] { return icon.ink() != light; }, 5)) << "the symbol kept its ink";
  EXPECT_EQ(icon.ink(), trayForeground());
  ASSERT_TRUE(runUntil(
      [&] {
        std::tie(ink, cell) = inkAndCell();
        return cell < 0.3 && ink > 0.8;
      },
      5))
      << "ink " << ink << " on a cell of " << cell;
}

// A tray that publishes no colours, as tint2's default panel and trayer: the ink is chosen
// against what the tray really paints behind the icon (dark cells under a light theme here), and
// follows the tray when it paints its cells anew in another shade.
TEST(StatusIconRenderingTest, WithoutPublishedColoursTheInkStandsOutFromWhatTheTrayPaints) {
  testing::ChildProcess trayHost({BRINDLET_TRAY_HOST, "--dark", "--no-colours"});
  testing::DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  const StatusItem& icon = *harness.delegate().tray().statusItem();
  ASSERT_TRUE(runUntil([&] { return icon.frame().has_value(); }, 10)) << "never embedded";
  ASSERT_FALSE(trayForeground());
  ASSERT_FALSE(themePrefersDark()) << "the theme would hide the fault";

  double ink = -1;
  double cell = -1;
  EXPECT_TRUE(runUntil(
      [&] {
        std::tie(ink, cell) = inkAndCellOf(icon);
        return cell >= 0 && cell < 0.3 && ink > 0.8;
      },
      5))
      << "ink " << ink << " on a dark cell of " << cell;

  ASSERT_TRUE(requestTrayAppearance(false));
  EXPECT_TRUE(runUntil(
      [&] {
        std::tie(ink, cell) = inkAndCellOf(icon);
        return cell > 0.9 && ink < 0.2;
      },
      5))
      << "ink " << ink << " on a light cell of " << cell;
}

}  // namespace
}  // namespace brindlet

#endif
