// Drags from another client that misbehave, dragged to the top edge of the screen where the real
// binary (outside testing mode, both event monitors installed) arms its drop target: one that
// announces an endless list of types, one that never sends what it dropped. Neither may hold up
// the application or the top edge of the screen.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "HelperClient.h"
#include "ProcessTreeRest.h"
#include "TemporaryFolder.h"
#include "WindowTree.h"

#if defined(BRINDLET_APP_BINARY) && defined(BRINDLET_TRAY_HOST) && defined(BRINDLET_DRAG_SOURCE)

namespace brindlet {
namespace {

using testing::AppProcess;
using testing::ChildProcess;
using testing::HelperClient;
using testing::runUntil;
using testing::spin;

class PointerHostileDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(display_, nullptr);
    pointer.moveTo(width() / 2, height() / 2);
    app = std::make_unique<AppProcess>(scratch.path(), std::vector<std::string>{});
    ASSERT_TRUE(runUntil([&] { return viewable("Orvenna Kestrap") || app->exited(); }, 20))
        << app->standardError();
    ASSERT_FALSE(app->exited()) << app->standardError();
    // The pages have loaded once the process and its web processes rest.
    ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the start-up never ended";
  }
  void TearDown() override {
    pointer.button(false);
    XCloseDisplay(display_);
  }

  int width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
  int height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

  // A viewable window with that title, or of the application with its size and place.
  bool viewable(const std::string& title, int x = 0, int y = 0, int w = 0, int h = 0) {
    bool found = false;
    testing::visitWindowTree(display_, DefaultRootWindow(display_), [&](Window window) {
      XWindowAttributes attributes{};
      if (found || !XGetWindowAttributes(display_, window, &attributes) ||
          attributes.map_state != IsViewable) {
        return;
      }
      if (!title.empty()) {
        char* name = nullptr;
        if (XFetchName(display_, window, &name) && name != nullptr) {
          found = title == name;
          XFree(name);
        }
        return;
      }
      XClassHint hint{};
      if (!XGetClassHint(display_, window, &hint)) {
        return;
      }
      const bool ours = hint.res_name != nullptr && std::string(hint.res_name) == "brindlet";
      XFree(hint.res_name);
      XFree(hint.res_class);
      found = ours && attributes.x == x && attributes.y == y && attributes.width == w &&
              attributes.height == h;
    });
    return found;
  }
  // The drop target's strip along the top edge (no panel reserves a strip there).
  bool stripShown() { return viewable("", 0, 0, width(), 6); }

  std::string picture(const std::string& name) {
    const auto file = scratch.path() / name;
    std::ofstream(file, std::ios::binary) << testing::pngBytes(48, 32);
    return testing::fileURI(file);
  }

  // The bare XDND source, built beside the toolkit one.
  std::unique_ptr<HelperClient> source(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), (std::filesystem::path(BRINDLET_DRAG_SOURCE).parent_path() /
                                         "brindlet-xdndsource")
                                            .string());
    return std::make_unique<HelperClient>(arguments);
  }

  // Presses in the source's window and drags to the top edge and along it, over the strip.
  void dragToTheTop(HelperClient& from) {
    int x = 0, y = 0, w = 0, h = 0;
    // Interning a long list of types takes the source a while.
    ASSERT_EQ(
        std::sscanf(from.waitForLine("ready", 60).c_str(), "ready %d %d %d %d", &x, &y, &w, &h), 4);
    pointer.moveTo(x + w / 2, y + h / 2);
    spin(0.3);  // pacing: the source sees the pointer before the press
    pointer.button(true);
    spin(0.3);  // pacing: the source starts its drag on the press
    pointer.glideTo(640, 300);
    pointer.glideTo(640, 2);
    ASSERT_TRUE(runUntil([&] { return stripShown(); }, 10)) << "the drag did not arm the strip";
    pointer.glideTo(680, 3);
  }

  // Note files of this run whose name starts with `stem`.
  int notesNamed(const std::string& stem) {
    int found = 0;
    std::error_code ignored;
    const auto sessions = app->data() / "Brindlet" / "Sessions";
    for (auto it = std::filesystem::recursive_directory_iterator(sessions, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      found += it->path().filename().string().rfind(stem, 0) == 0 ? 1 : 0;
    }
    return found;
  }

  Display* display_ = XOpenDisplay(nullptr);
  testing::XTestPointer pointer;
  ChildProcess tray{{BRINDLET_TRAY_HOST}};
  testing::TemporaryFolder scratch{"brindlet-hostile-drag"};
  std::unique_ptr<AppProcess> app;
};

// 200,000 types, the one we take last: the drag is refused at once, and the next drop is
// answered promptly and becomes a note.
TEST_F(PointerHostileDragTest, AnEndlessTypeListHoldsUpNeitherItsDragNorTheNextDrop) {
  auto endless = source({"--at", "100,400", "--filler", "200000", "--uri", picture("lost.png")});
  ASSERT_NO_FATAL_FAILURE(dragToTheTop(*endless));
  spin(0.3);  // pacing: the target sees the pointer at rest over it
  pointer.button(false);
  EXPECT_FALSE(endless->waitForLine("ended", 5).empty()) << "the long drag did not end";
  EXPECT_EQ(endless->waitForLine("dropped", 0), "");

  auto honest = source({"--at", "400,400", "--uri", picture("harbour.png")});
  ASSERT_NO_FATAL_FAILURE(dragToTheTop(*honest));
  int accepted = 0;
  int milliseconds = 0;
  ASSERT_EQ(std::sscanf(honest->waitForLine("status", 10).c_str(), "status %d %d", &accepted,
                        &milliseconds),
            2)
      << "the next drag got no answer";
  EXPECT_EQ(accepted, 1);
  EXPECT_LT(milliseconds, 1000) << "the next drag was answered late";
  pointer.button(false);
  EXPECT_EQ(honest->waitForLine("finished", 5), "finished 1");
  EXPECT_TRUE(runUntil([&] { return notesNamed("harbour") == 1; }, 10)) << "the drop made no note";
  EXPECT_EQ(notesNamed("lost"), 0);
}

// The source takes the drop and never sends its data: the drop fails within its bound, the strip
// goes with it, and a click at the top edge then reaches the window below.
TEST_F(PointerHostileDragTest, ADropWhoseDataNeverComesFreesTheTopEdgeWithinTheBound) {
  auto silent =
      source({"--at", "100,400", "--uri", picture("silent.png"), "--silent", "--catcher"});
  ASSERT_NO_FATAL_FAILURE(dragToTheTop(*silent));
  ASSERT_EQ(silent->waitForLine("status", 5).rfind("status 1", 0), 0u) << "the drag was refused";
  spin(0.3);  // pacing: the target sees the pointer at rest over it
  pointer.button(false);
  ASSERT_FALSE(silent->waitForLine("dropped", 5).empty());
  const auto dropped = std::chrono::steady_clock::now();

  const auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - dropped).count();
  };
  EXPECT_TRUE(runUntil([&] { return !stripShown(); }, 8)) << "the strip stayed at the top edge";
  EXPECT_LT(since(), 4.5) << "the strip outlived the drop's bound";
  // The source is told the drop failed once the bound is up.
  EXPECT_EQ(silent->waitForLine("finished", 8), "finished 0") << "the drop was never ended";
  EXPECT_LT(since(), 4.5) << "the drop outlived its bound";

  pointer.moveTo(width() - 40, 2);
  spin(0.3);  // pacing: the pointer rests before the press
  pointer.button(true);
  spin(0.1);  // pacing: a click as a hand makes it
  pointer.button(false);
  EXPECT_FALSE(silent->waitForLine("clicked", 10).empty()) << "the click at the top edge was lost";
  EXPECT_EQ(notesNamed("silent"), 0);
}

}  // namespace
}  // namespace brindlet

#endif
