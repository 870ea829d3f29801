// The open fan follows the screens: a changed monitor and a panel that reserves its space after
// we started (a work-area change) both move it, sized from the new geometry.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <memory>

#include "DropTargetControl.h"
#include "FakeDesktop.h"
#include "Fan.h"
#include "FanDelegateFixture.h"
#include "GuiTestSupport.h"
#include "MaterialsControl.h"
#include "NotePanel.h"
#include "PagePush.h"
#include "PointerControl.h"
#include "Screens.h"
#include "SettingsWindowControl.h"
#include "TrayControl.h"
#include "WebView.h"

namespace brindlet {
namespace {

using testing::runUntil;

// y grows upwards in these frames, so maxY is the top edge. The half point of slack lets a
// slightly rounded window position pass.
bool topsAt(const NotePanel& panel, double top) {
  return std::abs(panel.frame().maxY() - top) < 0.5;
}

// Neighbours that hear everything and do nothing.
struct QuietNeighbours : PagePush,
                         PointerControl,
                         TrayControl,
                         DropTargetControl,
                         MaterialsControl,
                         SettingsWindowControl {
  void state(bool) override {}
  void sendPreferences(WebView*) override {}
  void forgetSentItem(const std::string&) override {}
  void clearPreviews() override {}
  void stopArming() override {}
  void cancelArming() override {}
  void cancelHoverTimer() override {}
  void pointerLeftFan() override {}
  void updatePointerHitTest(Point) override {}
  void updatePointerFeedback(Point) override {}
  void cardAreasChanged() override {}
  void startLocalObservation() override {}
  // Returns a reference, so the empty optional has to be a member that outlives the call.
  const std::optional<LocalEvent>& lastMouse() const override { return none; }
  // This and the other false answers below tell the fan that no button is held, no drag is under
  // way and no settings window is open.
  bool leftButtonHeld() const override { return false; }
  void toggleTray() override {}
  void closeTray() override {}
  void closeTrayOnOutsidePress() override {}
  void updateTrayPointer(Point) override {}
  void updateStatusIndicator() override {}
  void setupMenu() override {}
  void armDropTarget(const Screen&) override {}
  void disarmDropTarget() override {}
  bool receivingDrag() const override { return false; }
  void clearMaterials() override {}
  bool settingsOpen() const override { return false; }
  void openSettings(const std::string&) override {}
  void presentSettings() override {}
  void closeSettings() override {}
  WindowIdentity settingsWindow() const override { return nullptr; }
  bool settingsWindowIsKey() const override { return false; }
  void fanRaisedWithoutFocus() override {}
  std::optional<LocalEvent> none;
};

TEST(FanScreensTest, AScreenChangeSizesTheOpenFanFromTheNewGeometry) {
  testing::FakeDesktop desktop;
  // The second rectangle is the visible frame: 770 of 800 points, so 30 are already reserved at
  // the top.
  desktop.allScreens = {{{0, 0, 1280, 800}, {0, 0, 1280, 770}, "0", 1}};
  desktop.pointer = {640, 400};
  ShellState state;
  QuietNeighbours quiet;
  // One object stands in for all six neighbours, hence the repeated argument. It and the state are
  // declared before the fan, so they outlive it.
  Fan fan(desktop, ShellState::FanWriter(state), false, quiet, quiet, quiet, quiet, quiet, quiet);
  fan.buildPanel(std::make_unique<WebView>());
  fan.followScreenChanges();
  fan.pinNotes();
  ASSERT_TRUE(state.expanded());
  // The panel must have reached its first place before the screens change, or the later checks
  // could not show a move.
  ASSERT_TRUE(runUntil([&] { return topsAt(*fan.panel(), 770); }, 5));

  // A panel takes 60 points more at the top, and the monitor becomes narrower.
  desktop.changeScreens({{{0, 0, 1024, 800}, {0, 0, 1024, 710}, "0", 1}});
  // Read without a wait: the fan must have taken the new screen by the time changeScreens returns,
  // with 770 - 60 = 710 as its top. The window itself may follow later, so its frame is polled.
  EXPECT_EQ(fan.activeScreen()->visibleFrame, (Rect{0, 0, 1024, 710}));
  EXPECT_TRUE(runUntil([&] { return topsAt(*fan.panel(), 710); }, 5));
  EXPECT_TRUE(runUntil([&] { return std::abs(fan.panel()->frame().width - 1024) < 0.5; }, 5));

  // No longer followed once the observer is removed (at shut-down).
  fan.stopFollowingScreenChanges();
  // The first geometry comes back, so a fan that still listened would report 1280 x 770 again
  // instead of keeping 1024 x 710.
  desktop.changeScreens({{{0, 0, 1280, 800}, {0, 0, 1280, 770}, "0", 1}});
  EXPECT_EQ(fan.activeScreen()->visibleFrame, (Rect{0, 0, 1024, 710}));
  fan.close();
}

// A dock along the top edge that reserves `height` pixels, as a desktop panel does.
class TopPanel {
 public:
  // Opens its own X connection, so the window manager sees the dock as another client's window. If
  // that fails, no space is reserved and the test's wait for the work area fails.
  explicit TopPanel(int height) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      return;
    }
    const int width = DisplayWidth(display_, DefaultScreen(display_));
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(width),
                                  unsigned(height), 0, 0, 0);
    // The type and both struts are set before the window is mapped, so they are in place when the
    // window manager first handles it.
    Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // Order: left, right, top, bottom, then a start and end for each edge. A height of 40 on a
    // 1280 wide screen gives 40 at index 2 and the top range 0 to 1279 at indexes 8 and 9. Xlib
    // takes format 32 data as an array of long, even where long has 64 bits.
    long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    // The older property holds just the four widths, so the first four entries serve it too.
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(display_, window_);
    // Nothing here runs an event loop, so the sync is what pushes the requests out and waits for
    // the server to process them.
    XSync(display_, False);
  }
  TopPanel(const TopPanel&) = delete;
  TopPanel& operator=(const TopPanel&) = delete;
  ~TopPanel() {
    // Closing the connection also destroys its window, so the reserved space is given back without
    // a separate call.
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

 private:
  Display* display_;
  Window window_ = 0;
};

TEST(FanScreensTest, APanelThatReservesTheTopEdgeLaterMovesTheOpenFanBelowIt) {
  testing::FanDelegate app(testing::FanDelegate::Mode::testing);
  Fan& fan = app->fan();
  fan.pinNotes();
  const auto screen = Screens::main();
  ASSERT_TRUE(screen.has_value());
  // Measured rather than assumed, since the desktop may already reserve space at the top.
  const double top = screen->visibleFrame.maxY();
  ASSERT_TRUE(runUntil([&] { return topsAt(*fan.panel(), top); }, 10));

  TopPanel panel(40);
  // Waits for the work area first, so a window manager that ignores the strut is told apart from a
  // fan that does not follow. With a top of 800, both must come to 760.
  ASSERT_TRUE(runUntil([&] { return Screens::main()->visibleFrame.maxY() == top - 40; }, 10))
      << "the window manager did not reserve the panel's space";
  EXPECT_TRUE(runUntil([&] { return topsAt(*fan.panel(), top - 40); }, 10))
      << "the fan's top stays at " << fan.panel()->frame().maxY();
  EXPECT_EQ(fan.activeScreen()->visibleFrame.maxY(), top - 40);
}

}  // namespace
}  // namespace brindlet
