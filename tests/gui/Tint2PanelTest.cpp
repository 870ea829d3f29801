// Brindlet beside a real panel: Debian's tint2 with its default configuration (a dark panel whose
// system tray publishes no colours), at the top and at the bottom of the screen, with the real
// binary started as a person starts it. What counts is what the X server shows of the icon.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "GLibHolders.h"
#include "GuiTestSupport.h"
#include "TemporaryFolder.h"
#include "WindowPixels.h"
#include "WindowTree.h"

#ifdef BRINDLET_APP_BINARY

namespace brindlet {
namespace {

namespace fs = std::filesystem;
using testing::AppProcess;
using testing::ChildProcess;
using testing::runUntil;
using testing::spin;

constexpr const char* kDefaultConfig = "/etc/xdg/tint2/tint2rc";

// tint2's default configuration with the panel at `edge` ("top" or "bottom").
std::string configAt(const std::string& edge) {
  std::ifstream in(kDefaultConfig);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("panel_position", 0) == 0) {
      line = "panel_position = " + edge + " center horizontal";
    }
    out << line << '\n';
  }
  return out.str();
}

class Tint2PanelTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    GCharPtr tint2(g_find_program_in_path("tint2"));
    if (!tint2 || !fs::exists(kDefaultConfig)) {
      // CI installs it (scripts/install-deps.sh): there, a missing panel is a failure.
      if (g_getenv("CI") != nullptr) {
        FAIL() << "tint2 is not installed; scripts/install-deps.sh installs it";
      }
      GTEST_SKIP() << "tint2 is not installed";
    }
    ASSERT_NE(display_, nullptr);
    // Away from every edge, so the fan stays closed.
    XTestFakeMotionEvent(display_, -1, DisplayWidth(display_, 0) / 2,
                         DisplayHeight(display_, 0) / 2, CurrentTime);
    XSync(display_, False);
    const fs::path config = scratch.path() / "tint2rc";
    std::ofstream(config) << configAt(GetParam());
    configPath_ = config.string();
    panel_ = std::make_unique<ChildProcess>(
        std::vector<const char*>{tint2.get(), "-c", configPath_.c_str()});
    ASSERT_TRUE(runUntil([&] { return windowTitled("tint2") != 0; }, 10)) << "no panel";
    app_ = std::make_unique<AppProcess>(scratch.path() / "app", std::vector<std::string>{});
    ASSERT_TRUE(runUntil([&] { return icon() != 0 || app_->exited(); }, 20))
        << "the icon never docked in tint2's tray\n"
        << app_->standardError();
  }
  void TearDown() override {
    app_.reset();
    panel_.reset();
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  // The status icon in tint2's tray: its window bears the icon's title.
  Window icon() { return windowTitled("Orvenna Kestrap"); }

  Window windowTitled(const std::string& title) {
    Window found = 0;
    visit(DefaultRootWindow(display_), [&](Window window) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (found == 0 && XFetchName(display_, window, &name) && name != nullptr) {
        if (title == name && XGetWindowAttributes(display_, window, &attributes) &&
            attributes.map_state == IsViewable) {
          found = window;
        }
      }
      if (name != nullptr) {
        XFree(name);
      }
    });
    return found;
  }

  void visit(Window window, const std::function<void(Window)>& each) {
    testing::visitWindowTree(display_, window, each);
  }

  Display* display_ = XOpenDisplay(nullptr);
  testing::TemporaryFolder scratch{"brindlet-tint2"};
  std::string configPath_;
  std::unique_ptr<ChildProcess> panel_;
  std::unique_ptr<AppProcess> app_;
};

// The icon window's own pixels: the symbol must stand out from the panel behind it, not be
// drawn in the light theme's black on tint2's black panel.
TEST_P(Tint2PanelTest, TheSymbolStandsOutFromThePanel) {
  std::optional<testing::GreyRange> range;
  EXPECT_TRUE(runUntil(
      [&] {
        range = testing::greyRangeOfWindow(display_, icon());
        return range && range->lightest - range->darkest > 0.6;
      },
      10))
      << "the icon's pixels run only from " << (range ? range->darkest : -1) << " to "
      << (range ? range->lightest : -1);
}

// GTK is told of no more resizes of the icon than it asked for, though tint2 confirms each.
TEST_P(Tint2PanelTest, DocksWithoutAGdkCritical) {
  spin(2);  // a fixed wait: docking must not end it or make GDK complain
  EXPECT_FALSE(app_->exited());
  EXPECT_EQ(app_->standardError().find("Gdk-CRITICAL"), std::string::npos) << app_->standardError();
}

INSTANTIATE_TEST_SUITE_P(Edges, Tint2PanelTest, ::testing::Values("top", "bottom"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace brindlet

#endif
