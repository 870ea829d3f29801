#pragma once

// Another program's panel along the top edge of the screen: Debian's tint2 with its default
// configuration, moved to the top. It is a dock window that reserves its strip of the screen.
// Without its system tray, so the status icon stays in the test tray host (in tint2's tray the
// icon's first window is made anew at launch and does not always show).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "GLibHolders.h"
#include "GObjectPtr.h"
#include "GuiTestSupport.h"

namespace brindlet::testing {

class TopPanel {
 public:
  // Writes its configuration into `folder` and starts it.
  explicit TopPanel(const std::filesystem::path& folder) {
    std::ifstream defaults("/etc/xdg/tint2/tint2rc");
    if (!defaults) {
      ADD_FAILURE() << "tint2's default configuration is missing (scripts/install-deps.sh)";
      return;
    }
    std::ostringstream text;
    text << defaults.rdbuf();
    std::string config =
        std::regex_replace(text.str(), std::regex("panel_position = \\w+"), "panel_position = top");
    config =
        std::regex_replace(config, std::regex("panel_items = (\\w*)S(\\w*)"), "panel_items = $1$2");
    std::filesystem::create_directories(folder);
    const auto path = folder / "tint2rc";
    std::ofstream(path) << config;
    GErrorOut error;
    process_ = GObjectPtr<GSubprocess>::adopt(g_subprocess_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
        error.out(), "tint2", "-c", path.c_str(), nullptr));
    EXPECT_TRUE(process_) << (error ? error->message : "");
  }
  TopPanel(const TopPanel&) = delete;
  TopPanel& operator=(const TopPanel&) = delete;
  ~TopPanel() {
    if (process_) {
      g_subprocess_force_exit(process_.get());
      g_subprocess_wait(process_.get(), nullptr, nullptr);
    }
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  // Waits until the window manager has taken its strip out of the work area; its height.
  int waitUntilReserved(double seconds = 10) {
    int top = 0;
    runUntil([&] { return (top = workAreaTop()) > 0; }, seconds);
    return top;
  }

 private:
  int workAreaTop() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    int top = 0;
    if (display_ != nullptr &&
        XGetWindowProperty(display_, DefaultRootWindow(display_),
                           XInternAtom(display_, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32 && count >= 4) {
      top = int(reinterpret_cast<const long*>(data)[1]);
    }
    if (data != nullptr) {
      XFree(data);
    }
    return top;
  }

  GObjectPtr<GSubprocess> process_;
  Display* display_ = XOpenDisplay(nullptr);
};

}  // namespace brindlet::testing
