// The real program outside testing mode, with its event monitors, as a person starts it, beside
// our small StatusNotifierItem tray: left and middle clicks on its item open and close the popup,
// a right click opens the item's menu, whose rows act.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "GObjectPtr.h"
#include "GuiTestSupport.h"
#include "KeyboardHeld.h"
#include "OtherKeyboardClient.h"
#include "ProcessTreeRest.h"
#include "SessionBusClient.h"
#include "TemporaryFolder.h"
#include "TrayGeometry.h"

#if defined(BRINDLET_SNI_TRAY) && defined(BRINDLET_TRAY_HOST) && defined(BRINDLET_APP_BINARY)

namespace brindlet {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::OtherKeyboardClient;
using testing::runUntil;
using testing::SessionBusClient;
using testing::spin;

// Both tests wait for this bus name to have an owner before they launch the program, so a tray is
// already there when it starts.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// Works on the real program from outside: the windows are found and read through the X connection,
// the item through the session bus. A test starts the trays it needs first, then calls launch(),
// because pid() and the window searches built on it need running processes.
class StatusNotifierAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gdk_display_get_default(), nullptr) << "the test main opens the display";
    ASSERT_TRUE(x.display());
  }
  // Runs before the members are destroyed, so the program is killed and reaped while its folders
  // and the trays still exist. The wait blocks until the process is really gone.
  ~StatusNotifierAppTest() override {
    if (app_) {
      g_subprocess_force_exit(app_.get());
      g_subprocess_wait(app_.get(), nullptr, nullptr);
    }
  }

  // Points the program's data, config and temporary folders into the fixture's own folder, so a
  // run neither reads nor changes those of the person running the tests. The rest of the
  // environment is inherited.
  void launch() {
    auto launcher = GObjectPtr<GSubprocessLauncher>::adopt(
        g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE));
    for (const char* folder : {"data", "config", "tmp"}) {
      fs::create_directories(home.path() / folder);
    }
    g_subprocess_launcher_setenv(launcher.get(), "XDG_DATA_HOME", (home.path() / "data").c_str(),
                                 TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "XDG_CONFIG_HOME",
                                 (home.path() / "config").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "TMPDIR", (home.path() / "tmp").c_str(), TRUE);
    const char* argv[] = {BRINDLET_APP_BINARY, nullptr};
    app_ =
        GObjectPtr<GSubprocess>::adopt(g_subprocess_launcher_spawnv(launcher.get(), argv, nullptr));
    ASSERT_TRUE(app_);
    g_subprocess_wait_async(app_.get(), nullptr, nullptr, nullptr);
  }
  // GSubprocess gives a null identifier once the process has ended, so this also tells a crash or
  // an early exit from a live program.
  bool running() { return app_ && g_subprocess_get_identifier(app_.get()) != nullptr; }
  // Needs a running program, since the identifier it parses is null after the exit.
  int pid() { return std::stoi(g_subprocess_get_identifier(app_.get())); }

  // The first 32-bit item of a window property of any type, so it serves for process ids, atoms
  // and _XEMBED_INFO alike. The result is empty when the property is missing, has no items or has
  // another format.
  std::optional<long> cardinal(Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(x.display(), property, False);
    std::optional<long> value;
    if (XGetWindowProperty(x.display(), window, atom, 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      if (count > 0 && format == 32) {
        // Xlib hands out format 32 data as an array of long, even where a long has 64 bits, hence
        // the cast to long and not to a 32-bit type.
        value = reinterpret_cast<long*>(data)[0];
      }
      XFree(data);
    } else if (data != nullptr) {
      XFree(data);
    }
    return value;
  }
  // Every window under `top`, depth first.
  void collect(Window top, std::vector<Window>& found) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A window may vanish during the walk; when the query fails, its subtree is left out.
    if (!XQueryTree(x.display(), top, &root, &parent, &children, &count)) {
      return;
    }
    for (unsigned i = 0; i < count; ++i) {
      found.push_back(children[i]);
      collect(children[i], found);
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  // Walks the tree anew on each call, so a polling condition sees windows that have come or gone
  // since. The root itself is not in the list.
  std::vector<Window> windows() {
    std::vector<Window> found;
    collect(x.root(), found);
    return found;
  }
  // IsViewable also demands that every ancestor is mapped. A width of 0 skips the size check
  // altogether, and the height is then ignored.
  bool viewable(Window window, int width = 0, int height = 0) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x.display(), window, &attributes) &&
           attributes.map_state == IsViewable &&
           (width == 0 || (attributes.width == width && attributes.height == height));
  }
  // Icons the XEmbed tray shows: its mapped embedded windows.
  int dockedIcons() {
    int docked = 0;
    for (const Window window : windows()) {
      // The optional is tested for presence, not for its value, so an icon whose _XEMBED_INFO
      // starts with 0 counts too.
      docked += cardinal(window, "_XEMBED_INFO") && viewable(window) ? 1 : 0;
    }
    return docked;
  }
  std::optional<Window> windowOf(int processId, int width, int height) {
    for (const Window window : windows()) {
      if (cardinal(window, "_NET_WM_PID") == processId && viewable(window, width, height)) {
        return window;
      }
    }
    return std::nullopt;
  }
  // The popup on the screen: a closed one may stay mapped beside every screen.
  bool popupShown() {
    for (const Window window : windows()) {
      // An empty optional equals no number, so windows without a process id drop out here. The
      // exact size then tells the popup from the program's other windows.
      if (cardinal(window, "_NET_WM_PID") == pid() &&
          viewable(window, int(tray::kPopupSize.width), int(tray::kPopupSize.height)) &&
          insideRoot(window)) {
        return true;
      }
    }
    return false;
  }
  bool insideRoot(Window window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x0 = 0;
    int y0 = 0;
    if (!XGetWindowAttributes(x.display(), window, &attributes) ||
        !XTranslateCoordinates(x.display(), window, x.root(), 0, 0, &x0, &y0, &child)) {
      return false;
    }
    const int screen = DefaultScreen(x.display());
    // A partial overlap is enough. A window 300 wide at x = -299 still shows one pixel and counts;
    // at x = -300 the sum is 0 and it does not.
    return x0 < DisplayWidth(x.display(), screen) && y0 < DisplayHeight(x.display(), screen) &&
           x0 + attributes.width > 0 && y0 + attributes.height > 0;
  }
  // The middle of the SNI tray's window, in root coordinates.
  std::optional<Point> sniTrayCentre() {
    for (const Window window : windows()) {
      if (cardinal(window, "_NET_WM_PID") == sniTray->pid() && viewable(window)) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x.display(), window, &attributes);
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        XTranslateCoordinates(x.display(), window, x.root(), 0, 0, &rootX, &rootY, &child);
        // Only the height is halved; x stays 16 pixels in from the left edge, whatever the width.
        // A window at (100, 50) that is 32 high gives (116, 66).
        return Point{rootX + 16.0, rootY + attributes.height / 2.0};
      }
    }
    return std::nullopt;
  }
  void click(Point at, unsigned button = 1) {
    XTestFakeMotionEvent(x.display(), -1, int(at.x), int(at.y), 0);
    // XSync returns once the server has handled the motion, so the pause that follows starts with
    // the pointer already in place.
    XSync(x.display(), False);
    spin(0.1);  // pacing: the pointer rests before the press
    XTestFakeButtonEvent(x.display(), button, True, 0);
    XSync(x.display(), False);
    spin(0.1);  // pacing: a click as a hand makes it
    XTestFakeButtonEvent(x.display(), button, False, 0);
    XSync(x.display(), False);
  }
  std::string titleOf(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(x.display(), window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
    return title;
  }
  // The whole title must match, and the window must be viewable, so one created but not yet mapped
  // does not count.
  bool windowTitled(int processId, const std::string& title) {
    for (const Window window : windows()) {
      if (cardinal(window, "_NET_WM_PID") == processId && viewable(window) &&
          titleOf(window) == title) {
        return true;
      }
    }
    return false;
  }
  // A pop-up menu the SNI tray shows.
  bool trayMenuShown() {
    const Atom popupMenu = XInternAtom(x.display(), "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    for (const Window window : windows()) {
      // The property may list several types in order of preference; cardinal() reads the first, so
      // only a window that is foremost a pop-up menu matches.
      if (cardinal(window, "_NET_WM_PID") == sniTray->pid() && viewable(window) &&
          cardinal(window, "_NET_WM_WINDOW_TYPE") == long(popupMenu)) {
        return true;
      }
    }
    return false;
  }

  // Members are destroyed in reverse order: the program's handle first, then the trays, the
  // folder, the bus client and last the X connection.
  OtherKeyboardClient x;
  SessionBusClient bus;
  testing::TemporaryFolder home{"brindlet-sni-app"};
  std::unique_ptr<ChildProcess> trayHost;
  std::unique_ptr<ChildProcess> sniTray;
  GObjectPtr<GSubprocess> app_;
};

TEST_F(StatusNotifierAppTest, AClickOnTheItemOpensThePopupAndASecondClickClosesIt) {
  // The XEmbed tray runs here as well, so that an icon would have somewhere to dock; without it
  // the check for no docked icon would prove nothing.
  trayHost = std::make_unique<ChildProcess>(std::vector{BRINDLET_TRAY_HOST});
  sniTray = std::make_unique<ChildProcess>(std::vector{BRINDLET_SNI_TRAY});
  ASSERT_TRUE(runUntil([&] { return bus.nameHasOwner(kWatcher); }, 10));
  launch();
  ASSERT_TRUE(runUntil([&] { return registeredStatusNotifierItems(bus).size() == 1; }, 10));
  // No XEmbed icon docks beside it, not even for a moment.
  EXPECT_TRUE(runUntil([&] { return dockedIcons() > 0; }, 1.5) == false);

  std::optional<Point> icon;
  // The assignment inside the condition keeps the point that ended the wait for the clicks below.
  ASSERT_TRUE(runUntil([&] { return (icon = sniTrayCentre()).has_value(); }, 10));
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(pid())) << "the fan's page never settled";
  click(*icon);
  ASSERT_TRUE(runUntil([&] { return popupShown(); }, 10)) << "the first click opened nothing";
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(pid())) << "the popup's page never loaded";
  click(*icon);
  EXPECT_TRUE(runUntil([&] { return !popupShown(); }, 10)) << "the second click left it open";
  // Nor does anything bring it back.
  EXPECT_FALSE(runUntil([&] { return popupShown(); }, 1.5));
  EXPECT_TRUE(running());

  // A third click opens it again.
  click(*icon);
  EXPECT_TRUE(runUntil([&] { return popupShown(); }, 10));
}

// Runs with the StatusNotifierItem tray alone, so the item is the program's only way into a tray
// here.
TEST_F(StatusNotifierAppTest, AMiddleClickTogglesThePopupAndARightClickOpensTheItemsMenu) {
  sniTray = std::make_unique<ChildProcess>(std::vector{BRINDLET_SNI_TRAY});
  ASSERT_TRUE(runUntil([&] { return bus.nameHasOwner(kWatcher); }, 10));
  launch();
  ASSERT_TRUE(runUntil([&] { return registeredStatusNotifierItems(bus).size() == 1; }, 10));
  std::optional<Point> icon;
  ASSERT_TRUE(runUntil([&] { return (icon = sniTrayCentre()).has_value(); }, 10));
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(pid())) << "the fan's page never settled";

  click(*icon, 2);
  ASSERT_TRUE(runUntil([&] { return popupShown(); }, 10)) << "a middle click opened nothing";
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(pid())) << "the popup's page never loaded";
  click(*icon, 2);
  EXPECT_TRUE(runUntil([&] { return !popupShown(); }, 10)) << "a second middle click left it";

  // The host shows the item's own menu, not our popup; its second row is "Settings…".
  click(*icon, 3);
  ASSERT_TRUE(runUntil([&] { return trayMenuShown(); }, 10)) << "a right click showed no menu";
  EXPECT_FALSE(popupShown());
  // Keys typed before the menu holds the keyboard would go elsewhere, and the count of rows below
  // would be off.
  ASSERT_TRUE(runUntil([&] { return testing::keyboardHeld(x.display()); }, 10))
      << "the menu never took the keyboard";
  // The first Down selects the first row, the second Down the second, and Return activates it. A
  // row added above Settings… needs one more Down.
  for (const unsigned key : {XK_Down, XK_Down, XK_Return}) {
    x.type(key, {});
    spin(0.2);  // pacing: one key after the other
  }
  EXPECT_TRUE(runUntil([&] { return windowTitled(pid(), "Settings"); }, 10))
      << "choosing Settings… opened no settings window";
  EXPECT_TRUE(running());
}

}  // namespace
}  // namespace brindlet

#endif
