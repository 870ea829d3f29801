// Brindlet beside Debian's standalone StatusNotifierItem tray (gtk-sni-tray-standalone in its
// default configuration, with Debian's status-notifier-watcher), the real binary started as a
// person starts it. That tray paints its panel in its own process, see-through over the desktop,
// and publishes no colours: on a dark desktop and on a light one, the item's symbol must stand
// out from the panel as the screen shows it.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "GLibHolders.h"
#include "GuiTestSupport.h"
#include "SessionBusClient.h"
#include "StatusSymbol.h"
#include "TemporaryFolder.h"
#include "WindowContrast.h"
#include "WindowTree.h"

#ifdef BRINDLET_APP_BINARY

namespace brindlet {
namespace {

using testing::AppProcess;
using testing::ChildProcess;
using testing::runUntil;
using testing::SessionBusClient;

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// A rectangle of the screen, in root pixels.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// How the item reads on the panel: the panel's luminance (the commonest shade of the strip, by
// its median) and how many pixels stand out from it by 3:1 or more.
struct Legibility {
  double panel = 0;
  int readable = 0;
};

class StandaloneSniTrayTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    GCharPtr watcher(g_find_program_in_path("status-notifier-watcher"));
    GCharPtr tray(g_find_program_in_path("gtk-sni-tray-standalone"));
    if (!watcher || !tray) {
      // CI installs them (scripts/install-deps.sh): there, a missing tray is a failure.
      if (g_getenv("CI") != nullptr) {
        FAIL() << "the standalone SNI tray is not installed; scripts/install-deps.sh installs it";
      }
      GTEST_SKIP() << "the standalone SNI tray is not installed";
    }
    ASSERT_NE(display_, nullptr);
    paintDesktop(GetParam() / 255.0);
    // Away from every edge, so the fan stays closed.
    XTestFakeMotionEvent(display_, -1, DisplayWidth(display_, 0) / 2,
                         DisplayHeight(display_, 0) / 2, CurrentTime);
    XSync(display_, False);

    watcher_ = std::make_unique<ChildProcess>(std::vector<const char*>{watcher.get()});
    ASSERT_TRUE(runUntil([&] { return bus_.nameHasOwner(kWatcher); }, 10)) << "no watcher";
    tray_ = std::make_unique<ChildProcess>(std::vector<const char*>{tray.get()});
    ASSERT_TRUE(runUntil([&] { return trayArea().has_value(); }, 10)) << "no tray";
    app_ = std::make_unique<AppProcess>(scratch_.path() / "app", std::vector<std::string>{});
    ASSERT_TRUE(runUntil(
        [&] { return registeredStatusNotifierItems(bus_).size() == 1 || app_->exited(); }, 20))
        << "the item never registered\n"
        << app_->standardError();
    ASSERT_FALSE(app_->exited()) << app_->standardError();
  }
  void TearDown() override {
    app_.reset();
    tray_.reset();
    watcher_.reset();
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  // The desktop behind every window, in one grey, as a wallpaper setter leaves it: the root
  // window's background and the pixmap compositors paint under the windows.
  void paintDesktop(double grey) {
    const Window root = DefaultRootWindow(display_);
    const Pixmap pixmap = XCreatePixmap(display_, root, 1, 1, DefaultDepth(display_, 0));
    const GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    const unsigned long level = std::lround(grey * 255);
    XSetForeground(display_, gc, (level << 16) | (level << 8) | level);
    XFillRectangle(display_, pixmap, gc, 0, 0, 1, 1);
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, root, pixmap);
    XClearWindow(display_, root);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
      XChangeProperty(display_, root, XInternAtom(display_, name, False), XA_PIXMAP, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XSync(display_, False);
  }

  // The tray's panel: the largest viewable window of its process, in root pixels.
  std::optional<Area> trayArea() {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    std::optional<Area> found;
    testing::visitWindowTree(display_, DefaultRootWindow(display_), [&](Window window) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      long pid = -1;
      if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                             &count, &after, &data) == Success &&
          data != nullptr) {
        if (count == 1 && format == 32) {
          pid = reinterpret_cast<long*>(data)[0];
        }
        XFree(data);
      }
      XWindowAttributes attributes{};
      if (pid != tray_->pid() || !XGetWindowAttributes(display_, window, &attributes) ||
          attributes.map_state != IsViewable) {
        return;
      }
      Window child = 0;
      Area area{0, 0, attributes.width, attributes.height};
      XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &area.x, &area.y,
                            &child);
      if (!found || area.width * area.height > found->width * found->height) {
        found = area;
      }
    });
    return found;
  }

  // What the screen shows over the tray.
  std::optional<Legibility> legibility() {
    const auto area = trayArea();
    if (!area) {
      return std::nullopt;
    }
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area->x, area->y,
                              unsigned(area->width), unsigned(area->height), AllPlanes, ZPixmap);
    if (image == nullptr) {
      return std::nullopt;
    }
    std::vector<double> luminances;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        luminances.push_back(testing::relativeLuminance(testing::channel(pixel, image->red_mask),
                                                        testing::channel(pixel, image->green_mask),
                                                        testing::channel(pixel, image->blue_mask)));
      }
    }
    XDestroyImage(image);
    std::vector<double> sorted = luminances;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    Legibility result{sorted[sorted.size() / 2], 0};
    for (const double luminance : luminances) {
      result.readable += testing::contrastRatio(luminance, result.panel) >= 3 ? 1 : 0;
    }
    return result;
  }

  // The strokes of the symbol filling the panel's height, as a plain template draws them.
  int strokesAtPanelHeight() {
    const int size = trayArea() ? trayArea()->height : 0;
    const Bitmap symbol = drawStatusSymbol(size, false, 1.0, Ink{});
    int strokes = 0;
    for (int y = 0; y < symbol.height; ++y) {
      for (int x = 0; x < symbol.width; ++x) {
        strokes += symbol.at(x, y).alpha > 0.9 ? 1 : 0;
      }
    }
    return strokes;
  }

  Display* display_ = XOpenDisplay(nullptr);
  SessionBusClient bus_;
  testing::TemporaryFolder scratch_{"brindlet-sni-tray"};
  std::unique_ptr<ChildProcess> watcher_;
  std::unique_ptr<ChildProcess> tray_;
  std::unique_ptr<AppProcess> app_;
};

// The tray publishes no colours and the desktop no colour scheme: the symbol must read on the
// panel whatever its shade, at least as much of it as a template's strokes on a panel that suits
// it.
TEST_P(StandaloneSniTrayTest, TheSymbolStandsOutFromThePanel) {
  const int strokes = strokesAtPanelHeight();
  ASSERT_GT(strokes, 0);
  std::optional<Legibility> seen;
  EXPECT_TRUE(runUntil(
      [&] {
        seen = legibility();
        return seen && seen->readable >= strokes;
      },
      10))
      << (seen ? seen->readable : -1) << " pixels stand out by 3:1 from a panel of luminance "
      << (seen ? seen->panel : -1) << "; a template's strokes take " << strokes;
}

// The dark panel of the report (grey 42) and a light one.
INSTANTIATE_TEST_SUITE_P(Desktops, StandaloneSniTrayTest, ::testing::Values(42, 255),
                         [](const auto& info) { return "grey" + std::to_string(info.param); });

}  // namespace
}  // namespace brindlet

#endif
