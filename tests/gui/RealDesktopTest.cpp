// Brindlet as a person meets it: the real binary started with no arguments (outside testing
// mode, both event monitors installed) on a display with a window manager, a compositor and a
// tray, driven only by the pointer. What counts is what the X server shows of its windows.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <functional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AccessibilityStatus.h"
#include "AppPing.h"
#include "AppProcess.h"
#include "ChildProcess.h"
#include "ClipboardClients.h"
#include "DispatchTestDelegate.h"
#include "FrontmostApplication.h"
#include "GuiTestSupport.h"
#include "HelperClient.h"
#include "PointerTestDesktop.h"
#include "ProcessTreeRest.h"
#include "TemporaryFolder.h"
#include "TopPanel.h"
#include "WindowPixels.h"
#include "WindowTree.h"

#if defined(BRINDLET_APP_BINARY) && defined(BRINDLET_TRAY_HOST) && \
    defined(BRINDLET_DRAG_SOURCE) && defined(BRINDLET_SELECTION_CLIENT)

namespace brindlet {
namespace {

using testing::AppProcess;
using testing::ChildProcess;
using testing::runUntil;
using testing::runUntilSteady;
using testing::spin;

struct Placed {
  Window window = 0;
  int x = 0;  // root coordinates of the top-left corner
  int y = 0;
  int width = 0;
  int height = 0;
};

// Our own connection to the display, as any other client has.
class Screen {
 public:
  Screen() = default;
  ~Screen() {
    if (display_ != nullptr) {
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
      XCloseDisplay(display_);
    }
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Display* display() const { return display_; }
  int width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
  int height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

  // The first viewable window with that title, or of the application with that size.
  std::optional<Placed> find(const std::string& title, int width = 0, int height = 0) {
    std::optional<Placed> found;
    visit(DefaultRootWindow(display_), [&](Window window) {
      if (found) {
        return;
      }
      const auto placed = placedIfViewable(window);
      if (!placed) {
        return;
      }
      if (!title.empty()
              ? titleOf(window) == title
              : isBrindlet(window) && placed->width == width && placed->height == height) {
        found = placed;
      }
    });
    return found;
  }

  // Every viewable window of the application with that size (a closed popup must not linger).
  int count(int width, int height) {
    int windows = 0;
    visit(DefaultRootWindow(display_), [&](Window window) {
      const auto placed = placedIfViewable(window);
      if (placed && isBrindlet(window) && placed->width == width && placed->height == height) {
        ++windows;
      }
    });
    return windows;
  }

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }

  // Whether the server stacks `upper` over `lower`, each by the root's child that holds it (the
  // window itself when unmanaged, else its window manager's frame).
  bool stacksAbove(Window upper, Window lower) {
    const auto rootChildOf = [&](Window window) {
      for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) {
          return Window(0);
        }
        if (children != nullptr) {
          XFree(children);
        }
        if (parent == root) {
          return window;
        }
        window = parent;
      }
    };
    const Window upperChild = rootChildOf(upper);
    const Window lowerChild = rootChildOf(lower);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (upperChild == 0 || lowerChild == 0 ||
        !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      return false;
    }
    const std::vector<Window> order(children, children + count);
    XFree(children);
    const auto upperAt = std::find(order.begin(), order.end(), upperChild);
    const auto lowerAt = std::find(order.begin(), order.end(), lowerChild);
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
  }

  // Client windows bottom to top, as the window manager stacks them.
  std::vector<Window> stacking() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Window> order;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                           XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False), 0, 4096,
                           False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr && format == 32) {
      const auto* windows = reinterpret_cast<const long*>(data);
      order.assign(windows, windows + count);
    }
    if (data != nullptr) {
      XFree(data);
    }
    return order;
  }

  void clickAt(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    spin(0.1);  // pacing: a press held as a person holds it
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    spin(0.4);  // pacing: the click is handled before the next event
  }

  // Whether the window takes any click: its input shape on the server is not empty.
  bool takesClicks(Window window) {
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display_, window, ShapeInput, &count, &ordering);
    if (rectangles != nullptr) {
      XFree(rectangles);
    }
    return count > 0;
  }

  Window primaryOwner() { return XGetSelectionOwner(display_, XA_PRIMARY); }

  Window clipboardOwner() {
    return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False));
  }

  bool clipboardManagerRuns() {
    return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD_MANAGER", False)) != 0;
  }

  std::optional<double> meanGrey(const Placed& placed) {
    return testing::meanGreyOfWindow(display_, placed.window);
  }

 private:
  void visit(Window window, const std::function<void(Window)>& each) {
    testing::visitWindowTree(display_, window, each);
  }

  // Viewable and on the screen: a closed popup may stay mapped beside every screen.
  std::optional<Placed> placedIfViewable(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        attributes.map_state != IsViewable) {
      return std::nullopt;
    }
    Placed placed{window, 0, 0, attributes.width, attributes.height};
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &placed.x, &placed.y,
                          &child);
    if (placed.x >= width() || placed.y >= height() || placed.x + placed.width <= 0 ||
        placed.y + placed.height <= 0) {
      return std::nullopt;
    }
    return placed;
  }

  bool isBrindlet(Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display_, window, &hint)) {
      return false;
    }
    const bool ours = hint.res_name != nullptr && std::string(hint.res_name) == "brindlet";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return ours;
  }

  std::string titleOf(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
    return title;
  }

  Display* display_ = XOpenDisplay(nullptr);
};

constexpr int kPopupWidth = 232;
constexpr int kPopupHeight = 126;

class RealDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(screen.display(), nullptr);
    screen.moveTo(screen.width() / 2, screen.height() / 2);  // away from every edge
    app = std::make_unique<AppProcess>(scratch.path(), std::vector<std::string>{});
    ASSERT_TRUE(runUntil([&] { return icon().has_value() || app->exited(); }, 20))
        << app->standardError();
    ASSERT_FALSE(app->exited()) << app->standardError();
    // The pages have loaded once the process and its web processes rest.
    ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the start-up never ended";
  }

  // The status icon in the tray: its window bears the icon's title.
  std::optional<Placed> icon() { return screen.find("Orvenna Kestrap"); }
  std::optional<Placed> popup() { return screen.find("", kPopupWidth, kPopupHeight); }
  void clickIcon() {
    const auto placed = icon();
    ASSERT_TRUE(placed);
    screen.clickAt(placed->x + placed->width / 2, placed->y + placed->height / 2);
  }

  // The popup's last row, "Quit Brindlet" (rows of 27 points below a margin of 6).
  void clickQuitRow(const Placed& popup) {
    screen.clickAt(popup.x + 60, popup.y + 6 + 3 * 27 + 13);
  }

  // The running copy has read every X event sent to it so far (a change of the frontmost window
  // among them) and is done with what they asked.
  bool heardEverything() {
    const Window ours = testing::windowOfClass(screen.display(), "brindlet");
    return ours != 0 && testing::pingAnswered(screen.display(), ours) &&
           testing::waitUntilProcessTreeRests(app->pid());
  }

  // Note files of this run whose name starts with `stem`.
  int notesNamed(const std::string& stem) {
    int found = 0;
    std::error_code ignored;
    const auto sessions = app->data() / "Brindlet" / "Sessions";
    for (auto it = std::filesystem::recursive_directory_iterator(sessions, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->path().filename().string().rfind(stem, 0) == 0) {
        ++found;
      }
    }
    return found;
  }

  Screen screen;
  ChildProcess tray{{BRINDLET_TRAY_HOST}};
  testing::TemporaryFolder scratch{"brindlet-real-desktop"};
  std::unique_ptr<AppProcess> app;
};

TEST_F(RealDesktopTest, TheIconOpensAnOpaquePopupAndASecondClickClosesIt) {
  clickIcon();
  ASSERT_TRUE(runUntil([&] { return popup().has_value(); }, 10)) << "no popup";
  spin(10);  // a fixed wait: the popup must not turn see-through once its page has painted
  const auto grey = screen.meanGrey(*popup());
  ASSERT_TRUE(grey);
  EXPECT_GE(*grey, 0.3) << "the popup's rows are left on a see-through window";

  clickIcon();
  runUntil([&] { return screen.count(kPopupWidth, kPopupHeight) == 0; }, 10);
  EXPECT_EQ(screen.count(kPopupWidth, kPopupHeight), 0) << "the second click left a popup open";
  EXPECT_FALSE(app->exited());
}

TEST_F(RealDesktopTest, WithTheTrayAtTheBottomThePopupOpensAboveTheIconAndClosesAgain) {
  const auto atTheBottom = [&] {
    return icon() && icon()->y + icon()->height > screen.height() - 8;
  };
  // xdotool's search fails when a window it looks at goes meanwhile: ask again.
  for (int attempt = 0; attempt < 5 && !atTheBottom(); ++attempt) {
    testing::runCommand("xdotool search --name '^Tray$' windowmove 900 " +
                        std::to_string(screen.height() - 32));
    runUntil(atTheBottom, 2);
  }
  ASSERT_TRUE(atTheBottom());
  // The tray may still place the icon.
  runUntilSteady(
      [&] {
        const auto placed = icon();
        return placed ? std::pair{placed->x, placed->y} : std::pair{-1, -1};
      },
      0.5);
  const Placed at = *icon();
  clickIcon();
  ASSERT_TRUE(runUntil([&] { return popup().has_value(); }, 10)) << "no popup";
  const Placed opened = *popup();
  EXPECT_LE(opened.y + opened.height, at.y) << "the popup is not above the icon";
  EXPECT_TRUE(opened.x >= 0 && opened.y >= 0 && opened.x + opened.width <= screen.width() &&
              opened.y + opened.height <= screen.height());

  clickIcon();
  runUntil([&] { return screen.count(kPopupWidth, kPopupHeight) == 0; }, 10);
  EXPECT_EQ(screen.count(kPopupWidth, kPopupHeight), 0);
  EXPECT_FALSE(app->exited()) << "the second click quit Brindlet";
}

TEST_F(RealDesktopTest, TheSettingsWindowKeepsItsMaterialAndStaysAboveAPeekingFan) {
  // A copied image arrives as a note: the fan peeks for four seconds.
  testing::TemporaryFolder images("brindlet-real-desktop-image");
  const auto png = images.path() / "copied.png";
  std::ofstream(png, std::ios::binary) << testing::pngBytes(120, 80, 0xff6347ff);
  ChildProcess copier(
      {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png.c_str()});
  ASSERT_TRUE(runUntil([&] { return screen.find("Kestrap").has_value(); }, 10)) << "no peek";

  AppProcess opener(scratch.path() / "opener", {"--action", "settings"});
  ASSERT_TRUE(runUntil([&] { return screen.find("Settings").has_value(); }, 10));
  spin(0.5);  // a fixed wait: the peeking fan must not come over the settings window
  const auto fan = screen.find("Kestrap");
  ASSERT_TRUE(fan) << "the peek ended before the settings window opened";
  const auto order = screen.stacking();
  const auto at = [&](Window window) { return std::find(order.begin(), order.end(), window); };
  EXPECT_LT(at(fan->window), at(screen.find("Settings")->window)) << "the fan covers it";

  spin(10);  // a fixed wait: the window must not turn see-through once its page has painted
  const auto grey = screen.meanGrey(*screen.find("Settings"));
  ASSERT_TRUE(grey);
  EXPECT_GE(*grey, 0.3) << "the page's text is left on a see-through window";
}

// The fan pinned open and holding the keyboard (as after "Show notes"), a panel along the top:
// the popup opens over the fan, and its "Quit Brindlet" row quits.
TEST_F(RealDesktopTest, ThePopupOpensOverTheFanThatHasTheKeyboardAndItsQuitRowQuits) {
  testing::TopPanel panel(scratch.path() / "panel");
  ASSERT_GT(panel.waitUntilReserved(), 0);
  AppProcess pin(scratch.path() / "pin", {"--action", "pin-notes"});
  ASSERT_TRUE(runUntil([&] { return screen.find("Kestrap").has_value(); }, 10)) << "no fan";
  AppProcess show(scratch.path() / "show", {"--action", "show-notes"});
  // The second copy leaves once it has handed the action over; the running copy shows nothing
  // new, and has acted once it rests again.
  ASSERT_TRUE(show.waitForExit(10)) << "the action was never handed over";
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the action never ended";

  clickIcon();
  ASSERT_TRUE(runUntil([&] { return popup().has_value(); }, 10)) << "no popup";
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the popup's page never loaded";
  const Placed opened = *popup();
  EXPECT_TRUE(screen.stacksAbove(opened.window, screen.find("Kestrap")->window))
      << "the fan covers the popup";

  clickQuitRow(opened);
  EXPECT_TRUE(app->waitForExit(10)) << "the click on \"Quit Brindlet\" was lost";
}

// A clipboard manager that never answers: the windows and the icon go at once, and the quit
// does not wait on it more than a moment. Brindlet owns the clipboard after a text shortcut
// (Control+Alt+T) collected a line from another client.
TEST_F(RealDesktopTest, QuitWithAClipboardManagerThatNeverAnswersClosesFirstAndEndsSoon) {
  ChildProcess manager({BRINDLET_CLIPBOARD_MANAGER, "--silent"});
  ASSERT_TRUE(runUntil([&] { return screen.clipboardManagerRuns(); }, 10));
  ChildProcess client({BRINDLET_SELECTION_CLIENT, "--text", "kept on the clipboard"});
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == client.pid(); }, 10));
  ASSERT_TRUE(heardEverything()) << "the running copy never heard of the new frontmost window";
  for (int press = 0; press < 2 && notesNamed("kept on the clipboard") == 0; ++press) {
    ASSERT_TRUE(testing::runCommand("xdotool key ctrl+alt+t"));
    runUntil([&] { return notesNamed("kept on the clipboard") > 0; }, 4);
  }
  ASSERT_EQ(notesNamed("kept on the clipboard"), 1) << "the text shortcut collected nothing";
  const auto copied = testing::readClipboard("UTF8_STRING", scratch.path());
  ASSERT_TRUE(copied);
  ASSERT_EQ(testing::asText(*copied), "kept on the clipboard");

  clickIcon();
  ASSERT_TRUE(runUntil([&] { return popup().has_value(); }, 10)) << "no popup";
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the popup's page never loaded";
  const Placed opened = *popup();
  clickQuitRow(opened);
  bool goneWhileRunning = false;
  ASSERT_TRUE(runUntil(
      [&] {
        if (!goneWhileRunning && !app->exited() && !icon() && !popup()) {
          goneWhileRunning = true;
        }
        return app->exited();
      },
      6))
      << "the quit waited on the clipboard manager";
  EXPECT_TRUE(goneWhileRunning) << "the icon and the popup stayed until the process ended";
}

// A fresh session has accessibility off: the first text-shortcut press collects the line
// selected in the frontmost client (its PRIMARY selection) and asks for nothing.
TEST_F(RealDesktopTest, TheFirstTextShortcutPressOfASessionCollects) {
  ChildProcess client({BRINDLET_SELECTION_CLIENT, "--text", "first press words"});
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == client.pid(); }, 10));
  ASSERT_NO_FATAL_FAILURE(testing::setAccessibilityEnabled(false));
  // The client's line is selected: it owns PRIMARY.
  ASSERT_TRUE(runUntil([&] { return screen.primaryOwner() != 0; }, 10));
  ASSERT_TRUE(heardEverything()) << "the running copy never heard of the new frontmost window";
  ASSERT_TRUE(testing::runCommand("xdotool key ctrl+alt+t"));
  EXPECT_TRUE(runUntil([&] { return notesNamed("first press words") == 1; }, 10))
      << "the first press made no note";
  EXPECT_EQ(testing::accessibilityEnabled(), false) << "accessibility was switched on";
}

// A panel along the top: a file dragged from another client to the very top of the screen, onto
// the panel, and dropped there becomes a note.
TEST_F(RealDesktopTest, AFileDroppedOnATopPanelAtTheScreensEdgeBecomesANote) {
  testing::TopPanel panel(scratch.path() / "panel");
  const int panelHeight = panel.waitUntilReserved();
  ASSERT_GT(panelHeight, 0);
  // The window manager has published the reserved space: the running copy hears of it.
  ASSERT_TRUE(heardEverything()) << "the running copy never heard of the panel's reserved space";
  const auto file = scratch.path() / "harbour.png";
  std::ofstream(file, std::ios::binary) << testing::pngBytes(48, 32);
  testing::HelperClient source(
      {BRINDLET_DRAG_SOURCE, "--at", "100,400", "--uri", testing::fileURI(file)});
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(source.waitForLine("ready").c_str(), "ready %d %d %d %d", &x, &y, &width,
                        &height),
            4);
  testing::XTestPointer pointer;
  pointer.moveTo(x + width / 2, y + height / 2);
  spin(0.3);  // pacing: the source sees the pointer before the press
  pointer.button(true);
  spin(0.3);  // pacing: the press before the drag's motion
  pointer.glideTo(640, 300);
  pointer.glideTo(640, 0);
  // Armed: the drop target's strip lies over the panel, along the top edge.
  EXPECT_TRUE(
      runUntil([&] { return screen.find("", screen.width(), panelHeight).has_value(); }, 10))
      << "no drop target over the panel";
  pointer.glideTo(680, 0);
  spin(0.3);  // pacing: the drop target sees the last motion before the release
  pointer.button(false);
  EXPECT_FALSE(source.waitForLine("ended").empty()) << "the drag did not end";
  EXPECT_TRUE(runUntil([&] { return notesNamed("harbour") == 1; }, 10)) << "the drop made no note";
}

// Remote desktops, tablets and flicks move the pointer in one step: every jump back to the top
// edge after the fan closed far below it opens the fan again.
TEST_F(RealDesktopTest, EveryJumpBackToTheTopEdgeOpensTheFan) {
  testing::Desktop pointer;
  for (int round = 1; round <= 3; ++round) {
    pointer.moveTo(screen.width() / 2, 0);
    ASSERT_TRUE(runUntil([&] { return screen.find("Kestrap").has_value(); }, 10))
        << "the fan did not show at arrival " << round;
    // Arming shows the fan for the half second of the hover; after it the fan is either open or
    // gone.
    spin(1.0);  // a fixed wait: the fan must not go after the hover
    ASSERT_TRUE(screen.find("Kestrap").has_value()) << "the fan did not open at arrival " << round;
    pointer.moveTo(screen.width() / 2, screen.height() / 2);
    ASSERT_TRUE(runUntil([&] { return !screen.find("Kestrap").has_value(); }, 10))
        << "the fan stayed open after jump " << round;
    spin(0.3);  // pacing: the pointer at rest before the next jump
  }
}

}  // namespace
}  // namespace brindlet

#endif
