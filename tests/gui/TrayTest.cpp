// The status item in our test tray host, its symbol, and the popup it opens.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "FanDelegateFixture.h"
#include "FrontmostApplication.h"
#include "KeyboardHeld.h"
#include "NotePanelInternals.h"
#include "OtherKeyboardClient.h"
#include "PreferencesStore.h"
#include "Screens.h"
#include "StatusItemInternals.h"
#include "TrayGeometry.h"
#include "WindowFocus.h"
#include "WindowPixels.h"
#include "WindowStacking.h"

namespace brindlet {
namespace {

using brindlet::testing::DelegateHarness;
using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runCommand;
using brindlet::testing::runUntil;
using brindlet::testing::runUntilSteady;
using brindlet::testing::spin;

using ChildProcess = brindlet::testing::ChildProcess;

// Pixels of the icon's current image, and the strongest alpha among them.
struct Symbol {
  std::string pixels;
  int maxAlpha = 0;
};

Symbol symbolOf(const StatusItem& item) {
  GdkPixbuf* pixbuf = statusItemPixbuf(item);
  Symbol symbol;
  if (pixbuf == nullptr || gdk_pixbuf_get_n_channels(pixbuf) != 4) {
    return symbol;
  }
  const guint8* data = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int width = gdk_pixbuf_get_width(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    symbol.pixels.append(reinterpret_cast<const char*>(data + y * stride), size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
      symbol.maxAlpha = std::max<int>(symbol.maxAlpha, data[y * stride + x * 4 + 3]);
    }
  }
  return symbol;
}

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pointer.display()); }

  void startTrayHost() {
    trayHost = std::make_unique<ChildProcess>(std::vector{BRINDLET_TRAY_HOST});
  }
  void startDelegate() {
    harness = std::make_unique<DelegateHarness>();
    ASSERT_TRUE(harness->startFan());
  }
  Tray& tray() { return harness->delegate().tray(); }
  bool trayOpen() { return harness->delegate().state().trayOpen(); }
  ::testing::AssertionResult embedded() {
    if (!runUntil([&] { return tray().statusItem() && tray().statusItem()->frame(); }, 10)) {
      return ::testing::AssertionFailure() << "the icon never embedded";
    }
    iconAtRest(tray());
    return ::testing::AssertionSuccess();
  }
  // The tray host may still place the icon once it has a frame: waits until it stays put.
  void iconAtRest(Tray& tray) {
    runUntilSteady(
        [&] {
          const std::optional<Rect> frame = tray.statusItem()->frame();
          return frame ? std::array<double, 4>{frame->x, frame->y, frame->width, frame->height}
                       : std::array<double, 4>{};
        },
        0.3);
  }
  Rect visibleFrame() { return Screens::main()->visibleFrame; }
  // Moves the test tray host's window to a root point and waits until the icon stands near it.
  // xdotool's search fails when a window it looks at goes meanwhile (BadWindow), so the move is
  // asked again until it has happened.
  ::testing::AssertionResult moveTrayHost(Tray& tray, int x, int y) {
    const std::string command =
        "xdotool search --name '^Tray$' windowmove " + std::to_string(x) + " " + std::to_string(y);
    const auto arrived = [&] {
      const std::optional<Rect> frame = tray.statusItem()->frame();
      if (!frame) {
        return false;
      }
      const Rect root = Screens::rootCoordinates().toRoot(*frame);
      return std::abs(root.minX() - x) < 80 && std::abs(root.minY() - y) < 80;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
      runCommand(command);
      if (runUntil(arrived, 2)) {
        iconAtRest(tray);
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure() << "the tray host never reached " << x << "," << y;
  }

  // Opens the popup with a click and waits until its page is ready and it holds the keyboard.
  void openTakingTheKeyboard() {
    clickIcon();
    ASSERT_TRUE(runUntil([&] { return trayOpen(); }, 10));
    ASSERT_TRUE(
        runUntil([&] { return harness->isReady(*tray().view()) && !tray().isOpening(); }, 20));
    ASSERT_TRUE(runUntil([&] { return testing::keyboardHeld(pointer.display()); }, 10))
        << "the popup did not take the keyboard";
  }
  // The popup's row that has the page's focus; -1 for none.
  int focusedRow() {
    return harness
        ->evaluate(*tray().view(),
                   "Array.from(document.querySelectorAll('.native-menu > button'))"
                   ".indexOf(document.activeElement)")
        .get<int>();
  }

  void clickIcon() { clickIcon(tray()); }
  void clickIcon(Tray& tray) {
    pressOnIcon(tray);
    release();
  }
  void pressOnIcon(Tray& tray) {
    const Rect root = Screens::rootCoordinates().toRoot(*tray.statusItem()->frame());
    XTestFakeMotionEvent(pointer.display(), -1, int(root.midX()), int(root.midY()), 0);
    XTestFakeButtonEvent(pointer.display(), 1, True, 0);
    XSync(pointer.display(), False);
    spin(0.3);  // a fixed wait: the press alone must not open or close the popup
  }
  void release() {
    XTestFakeButtonEvent(pointer.display(), 1, False, 0);
    XSync(pointer.display(), False);
    spin(0.3);  // pacing: the release is handled before the next event
  }

  OtherKeyboardClient pointer;
  std::unique_ptr<ChildProcess> trayHost;
  std::unique_ptr<DelegateHarness> harness;
};

TEST_F(TrayTest, IconEmbedsInATrayThatAppearsLaterAndItsSymbolFollowsPinAndCollection) {
  startDelegate();
  spin(0.5);  // a fixed wait: the icon must not embed with no tray
  EXPECT_FALSE(tray().statusItem()->frame());
  startTrayHost();
  ASSERT_TRUE(embedded());

  const Symbol unpinned = symbolOf(*tray().statusItem());
  EXPECT_EQ(unpinned.maxAlpha, 255);
  harness->delegate().fan().pinNotes();
  tray().updateStatusIndicator();
  const Symbol pinned = symbolOf(*tray().statusItem());
  EXPECT_NE(pinned.pixels, unpinned.pixels);
  EXPECT_EQ(tray().statusItem()->symbolPinned(), true);

  AppPreferences value = harness->delegate().stores().preferences().value();
  value.collectImages = false;
  harness->delegate().preferencesEditing().savePreferences(value, std::nullopt);
  EXPECT_NEAR(symbolOf(*tray().statusItem()).maxAlpha, 0.45 * 255, 2);
}

TEST_F(TrayTest, AClickOpensThePopupUnderTheIconAndASecondClickClosesIt) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  clickIcon();
  ASSERT_TRUE(runUntil([&] { return trayOpen(); }, 10));
  const Rect icon = *tray().statusItem()->frame();
  EXPECT_EQ(*tray().popupFrame(), tray::popupFrame(icon, visibleFrame()));
  EXPECT_LT(tray().popupFrame()->maxY(), icon.minY());
  ASSERT_TRUE(runUntil([&] { return harness->isReady(*tray().view()); }, 20));
  // The popup's page hears the pointer: the row under it lights up, null clears it.
  const auto hovered = [&] {
    return harness->evaluate(*tray().view(),
                             "document.querySelectorAll('.native-menu .host-hover').length");
  };
  tray().updateTrayPointer({tray().popupFrame()->x + 40, tray().popupFrame()->maxY() - 20});
  EXPECT_TRUE(runUntil([&] { return hovered() == 1; }, 10));
  tray().updateTrayPointer({tray().popupFrame()->x - 40, 0});
  EXPECT_TRUE(runUntil([&] { return hovered() == 0; }, 10));
  // A click while the opening still draws belongs to that opening.
  ASSERT_TRUE(runUntil([&] { return !tray().isOpening(); }, 10));
  clickIcon();
  EXPECT_TRUE(runUntil([&] { return !trayOpen(); }, 10));
}

// As a person meets it: both event monitors installed. The icon acts on the button's release,
// and the press of a second click must not close the popup only for the release to reopen it.
TEST_F(TrayTest, WithTheEventMonitorsASecondClickOnTheIconClosesThePopupForGood) {
  startTrayHost();
  testing::FanDelegate app(testing::FanDelegate::Mode::desktop);
  ASSERT_TRUE(app->pointer().hasGlobalMonitor());
  Tray& tray = app->tray();
  ASSERT_TRUE(runUntil([&] { return tray.statusItem() && tray.statusItem()->frame(); }, 10));
  iconAtRest(tray);

  pressOnIcon(tray);
  EXPECT_FALSE(app->state().trayOpen()) << "the press opened it";
  release();
  ASSERT_TRUE(runUntil([&] { return app->state().trayOpen(); }, 10));
  const NotePanel* first = tray.panel();
  ASSERT_TRUE(runUntil([&] { return !tray.isOpening(); }, 20));

  pressOnIcon(tray);
  EXPECT_EQ(tray.panel(), first) << "the press closed it";
  release();
  EXPECT_TRUE(runUntil([&] { return !app->state().trayOpen(); }, 10));
  spin(0.5);  // a fixed wait: the popup must not open again
  EXPECT_FALSE(app->state().trayOpen());

  // A press anywhere else still closes it.
  clickIcon(tray);
  ASSERT_TRUE(runUntil([&] { return app->state().trayOpen(); }, 10));
  XTestFakeMotionEvent(pointer.display(), -1, 20, 400, 0);
  XTestFakeButtonEvent(pointer.display(), 1, True, 0);
  release();
  EXPECT_TRUE(runUntil([&] { return !app->state().trayOpen(); }, 10));
}

// A tray at the bottom of the screen: the popup opens above the icon, wholly on the screen, so
// the second click lands on the icon again (not on the popup's last row, "Quit Brindlet").
TEST_F(TrayTest, WithTheTrayAtTheBottomThePopupOpensAboveTheIconAndASecondClickClosesIt) {
  startTrayHost();
  testing::FanDelegate app(testing::FanDelegate::Mode::desktop);
  Tray& tray = app->tray();
  ASSERT_TRUE(runUntil([&] { return tray.statusItem() && tray.statusItem()->frame(); }, 10));
  const Rect screen = Screens::main()->frame;
  ASSERT_TRUE(moveTrayHost(tray, 900, int(screen.height) - 32));
  const Rect icon = *tray.statusItem()->frame();

  clickIcon(tray);
  ASSERT_TRUE(runUntil([&] { return app->state().trayOpen(); }, 10));
  const Rect popup = *tray.popupFrame();
  EXPECT_GE(popup.minY(), icon.maxY());
  EXPECT_TRUE(popup.minX() >= screen.minX() && popup.maxX() <= screen.maxX() &&
              popup.minY() >= screen.minY() && popup.maxY() <= screen.maxY());
  ASSERT_TRUE(runUntil([&] { return !tray.isOpening(); }, 20));
  clickIcon(tray);
  EXPECT_TRUE(runUntil([&] { return !app->state().trayOpen(); }, 10));
  spin(0.5);  // a fixed wait: the popup must not open again
  EXPECT_FALSE(app->state().trayOpen());
}

// The popup's page is transparent: the material under it must be there, and stay there while
// the page paints.
TEST_F(TrayTest, ThePopupShowsItsRowsOnAnOpaqueRoundedMaterial) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  tray().toggleTray();
  ASSERT_TRUE(trayOpen());
  ASSERT_TRUE(runUntil([&] { return harness->isReady(*tray().view()); }, 20));
  spin(2);  // a fixed wait: the material must not go while the page paints
  GdkWindow* window = gtk_widget_get_window(panelWindow(*tray().panel()));
  const auto grey = testing::meanGreyOfWindow(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
  ASSERT_TRUE(grey);
  EXPECT_GE(*grey, 0.3);
  EXPECT_EQ(tray().clipRadius(), 12);
  EXPECT_EQ(tray().materialMaskRadius(), 12);
}

// The popup takes the keyboard while it is open (so Escape reaches it) and the application the
// user was in has it back once the popup closes.
TEST_F(TrayTest, ThePopupStaysInsideTheScreenEdgesAndHandsTheFocusBack) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  ChildProcess other({BRINDLET_SELECTION_CLIENT, "--title", "Other application"});
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10));

  const Rect vf = visibleFrame();
  for (const int x : {0, 1240}) {
    ASSERT_TRUE(moveTrayHost(tray(), x, 0));
    tray().toggleTray();
    ASSERT_TRUE(trayOpen());
    const Rect popup = *tray().popupFrame();
    if (x == 0) {
      EXPECT_NEAR(popup.minX(), vf.minX() + 6, 1);
    } else {
      EXPECT_NEAR(popup.maxX(), vf.maxX() - 6, 1) << tray().statusItem()->frame()->x;
    }
    ASSERT_TRUE(runUntil([&] { return harness->isReady(*tray().view()); }, 20));
    EXPECT_TRUE(runUntil([&] { return testing::keyboardHeld(pointer.display()); }, 10))
        << "the popup did not take the keyboard";
    tray().toggleTray();
    EXPECT_FALSE(trayOpen());
    EXPECT_TRUE(runUntil([&] { return !testing::keyboardHeld(pointer.display()); }, 10))
        << "the popup kept the keyboard";
    EXPECT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10))
        << "the focus did not go back to the other application";
  }
}

TEST_F(TrayTest, EscapeClosesThePopupOpenedByAClick) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  ChildProcess other({BRINDLET_SELECTION_CLIENT, "--title", "Other application"});
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10));

  clickIcon();
  ASSERT_TRUE(runUntil([&] { return trayOpen(); }, 10));
  ASSERT_TRUE(runUntil([&] { return harness->isReady(*tray().view()); }, 20));
  ASSERT_TRUE(runUntil([&] { return testing::keyboardHeld(pointer.display()); }, 10))
      << "the popup did not take the keyboard";
  ASSERT_TRUE(runCommand("xdotool key Escape"));
  EXPECT_TRUE(runUntil([&] { return !trayOpen(); }, 10)) << "Escape left the popup open";
}

// As in a menu, Up and Down move between the rows and wrap around at either end, and Return
// chooses the row they reached. The page's own focus is the row the keys reached.
TEST_F(TrayTest, ArrowKeysMoveBetweenThePopupsRowsAndReturnChoosesOne) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  ASSERT_NO_FATAL_FAILURE(openTakingTheKeyboard());
  ASSERT_EQ(focusedRow(), -1);
  // Rows: Settings, image collection, Pin, Quit.
  const std::pair<const char*, int> steps[] = {{"Up", 3},   {"Down", 0}, {"Down", 1}, {"Down", 2},
                                               {"Down", 3}, {"Down", 0}, {"Up", 3},   {"Up", 2}};
  for (const auto& [key, row] : steps) {
    ASSERT_TRUE(runCommand(std::string("xdotool key ") + key));
    EXPECT_TRUE(runUntil([&] { return focusedRow() == row; }, 10))
        << key << " left the focus on row " << focusedRow() << ", not " << row;
  }
  ASSERT_FALSE(harness->delegate().state().pinned());
  ASSERT_TRUE(runCommand("xdotool key Return"));
  EXPECT_TRUE(runUntil([&] { return harness->delegate().state().pinned(); }, 10))
      << "Return on Pin did not pin the notes";
}

// A menu opens with no row chosen: the keys of one opening leave no row focused, and no focus
// ring, for the next. The page stays loaded between openings, so it keeps its focus unless told.
TEST_F(TrayTest, EachOpeningStartsWithNoRowChosen) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  const auto ringShown = [&] {
    return harness->evaluate(*tray().view(), "document.querySelector(':focus-visible') !== null")
        .get<bool>();
  };
  // Each row: the key that chooses a row, the row it chooses, and how the popup is closed.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"Down", 0, "Escape"}, {"Up", 3, "icon"}, {"Tab", 0, "Escape"}, {"shift+Tab", 3, "icon"}};
  for (const auto& [key, row, closing] : cases) {
    SCOPED_TRACE(std::string(key) + ", closed by " + closing);
    ASSERT_NO_FATAL_FAILURE(openTakingTheKeyboard());
    EXPECT_EQ(focusedRow(), -1);
    EXPECT_FALSE(ringShown());
    ASSERT_TRUE(runCommand(std::string("xdotool key ") + key));
    EXPECT_TRUE(runUntil([&] { return focusedRow() == row; }, 10)) << "on row " << focusedRow();
    EXPECT_TRUE(ringShown());
    if (std::string(closing) == "icon") {
      clickIcon();
    } else {
      ASSERT_TRUE(runCommand(std::string("xdotool key ") + closing));
    }
    ASSERT_TRUE(runUntil([&] { return !trayOpen(); }, 10));
  }
  ASSERT_NO_FATAL_FAILURE(openTakingTheKeyboard());
  EXPECT_EQ(focusedRow(), -1);
  EXPECT_FALSE(ringShown());
}

// Another program holds the keyboard as the popup opens: the popup opens all the same (the mouse
// drives it) and takes the keyboard once that program lets go, so Escape still closes it.
TEST_F(TrayTest, ThePopupTakesTheKeyboardOnceAnotherProgramLetsGoOfIt) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  ASSERT_EQ(XGrabKeyboard(pointer.display(), pointer.root(), False, GrabModeAsync, GrabModeAsync,
                          CurrentTime),
            GrabSuccess);
  XSync(pointer.display(), False);
  clickIcon();
  ASSERT_TRUE(runUntil([&] { return trayOpen(); }, 10));
  ASSERT_TRUE(
      runUntil([&] { return harness->isReady(*tray().view()) && !tray().isOpening(); }, 20));
  spin(0.3);  // a fixed wait: the popup must stay open without the keyboard
  EXPECT_TRUE(trayOpen());

  XUngrabKeyboard(pointer.display(), CurrentTime);
  XSync(pointer.display(), False);
  EXPECT_TRUE(runUntil([&] { return testing::keyboardHeld(pointer.display()); }, 10))
      << "the popup never took the keyboard";
  ASSERT_TRUE(runCommand("xdotool key Escape"));
  EXPECT_TRUE(runUntil([&] { return !trayOpen(); }, 10)) << "Escape left the popup open";
}

// The popup stands at the pop-up-menu level: over the fan (the status-bar level) whether the fan
// had the keyboard when it opened, peeks while it is open, or takes the keyboard then.
TEST_F(TrayTest, ThePopupStaysAboveTheFanWhileItIsOpen) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(embedded());
  Fan& fan = harness->delegate().fan();
  fan.pinNotes();
  fan.reveal(/*focus=*/true, /*peek=*/false);
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == getpid(); }, 10));
  // The window manager is done with the focus once the fan has it.
  ASSERT_TRUE(runUntil([&] { return panelHasFocus(*fan.panel()); }, 10))
      << "the fan never got the focus";

  tray().toggleTray();
  ASSERT_TRUE(trayOpen());
  const auto popupOnTop = [&] { return panelStacksAbove(*tray().panel(), *fan.panel()); };
  EXPECT_TRUE(runUntil(popupOnTop, 10)) << "the popup opened under the fan that had the focus";

  fan.reveal(/*focus=*/false, /*peek=*/true);
  spin(0.5);  // a fixed wait: the peek must not cover the popup
  EXPECT_TRUE(popupOnTop()) << "a peek covered the popup";

  fan.reveal(/*focus=*/true, /*peek=*/false);
  spin(0.5);  // a fixed wait: the fan taking the keyboard must not cover the popup
  EXPECT_TRUE(runUntil(popupOnTop, 10)) << "the fan taking the keyboard covered the popup";
  EXPECT_TRUE(trayOpen());
}

}  // namespace
}  // namespace brindlet
