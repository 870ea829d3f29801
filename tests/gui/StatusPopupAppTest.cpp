// The real program outside testing mode beside our StatusNotifierItem tray, watched from outside
// as a person sees it: the popup reaches the screen with its rows already drawn, a quit with the
// popup open leaves nothing of ours on the screen, and a program that calls the item thousands
// of times without waiting costs it nothing lasting.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdk.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "MainQueue.h"
#include "PopupOnScreen.h"
#include "ProcessTreeRest.h"
#include "SessionBusClient.h"
#include "TemporaryFolder.h"
#include "TrayGeometry.h"

#if defined(BRINDLET_SNI_TRAY) && defined(BRINDLET_APP_BINARY)

namespace brindlet {
namespace {

namespace fs = std::filesystem;
using testing::AppProcess;
using testing::ChildProcess;
using testing::PopupOnScreen;
using testing::runUntil;
using testing::SessionBusClient;
using testing::spin;

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

int openDescriptors(int pid) {
  std::error_code error;
  int count = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

class StatusPopupAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sniTray = std::make_unique<ChildProcess>(std::vector{BRINDLET_SNI_TRAY});
    ASSERT_TRUE(runUntil([&] { return bus.nameHasOwner("org.kde.StatusNotifierWatcher"); }, 10));
    app = std::make_unique<AppProcess>(home.path(), std::vector<std::string>{});
    ASSERT_TRUE(
        runUntil([&] { return testing::registeredStatusNotifierItems(bus).size() == 1; }, 20));
    const std::string key = testing::registeredStatusNotifierItems(bus).front();
    service = key.substr(0, key.find('/'));
    popup = std::make_unique<PopupOnScreen>(app->pid(), int(tray::kPopupSize.width),
                                            int(tray::kPopupSize.height));
    ASSERT_TRUE(popup->connected());
  }

  // What a host does on a click, `count` times in a row: the calls, and nothing awaited.
  void activate(const char* method = "Activate", int count = 1) {
    for (int call = 0; call < count; ++call) {
      bus.callWithoutWaiting(service, kItemPath, kItemInterface, method,
                             g_variant_new("(ii)", 640, 20));
    }
    bus.flush();
  }
  // The main loop has answered everything sent before.
  bool answers(double seconds) {
    return bool(bus.call(service, kItemPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kItemInterface, "Id"), seconds));
  }
  // Waits for the popup to reach the screen, looking without pause: the first frame counts.
  bool waitShown(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (popup->shown()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }

  // Opens the popup, quits through `quit` once its rows are drawn, and follows the process to
  // its end: none of its windows may stay on the screen once the quit has had a moment.
  void quitWithThePopupOpen(const std::function<void()>& quit) {
    ASSERT_TRUE(answers(20));
    ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the start-up never ended";
    activate();
    ASSERT_TRUE(waitShown(10)) << "the popup never showed";
    spin(0.5);  // pacing: a person reads the rows
    quit();
    const double began = MainQueue::now();
    constexpr double kHideBound = 0.5;
    std::vector<std::string> left;
    ASSERT_TRUE(runUntil(
        [&] {
          if (MainQueue::now() - began > kHideBound) {
            for (const auto& [width, height] : popup->shownWindowSizes()) {
              left.push_back(std::to_string(width) + "×" + std::to_string(height) + " at " +
                             std::to_string(MainQueue::now() - began) + " s");
            }
          }
          return app->exited();
        },
        30))
        << "the quit never ended the process";
    EXPECT_EQ(app->exitStatus(), 0) << app->standardError();
    EXPECT_TRUE(left.empty()) << left.size() << " looks found a window of ours on the screen, "
                              << "the first a window of " << left.front();
  }

  SessionBusClient bus;
  testing::TemporaryFolder home{"brindlet-popup-app"};
  std::unique_ptr<ChildProcess> sniTray;
  std::unique_ptr<AppProcess> app;
  std::unique_ptr<PopupOnScreen> popup;
  std::string service;
};

// The first frame of every opening already shows the rows: never the plain material alone.
TEST_F(StatusPopupAppTest, EveryOpeningReachesTheScreenWithItsRowsDrawn) {
  ASSERT_TRUE(answers(20));
  // The start-up's own work is over, the popup's unseen first frame with it, once the process
  // and its web processes rest.
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the start-up never ended";
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    spin(1);  // pacing: a person's pause between clicks
    activate();
    ASSERT_TRUE(waitShown(10)) << "the popup never showed";
    const auto drawn = popup->drawnShare();
    ASSERT_TRUE(drawn);
    EXPECT_GT(*drawn, 0.01) << "the popup showed before its rows were drawn";
    spin(1);  // pacing: a person's pause between clicks
    activate();
    ASSERT_TRUE(runUntil([&] { return !popup->shown(); }, 10)) << "the second call left it open";
  }
}

// The popup's last row, clicked as a person clicks it.
TEST_F(StatusPopupAppTest, QuittingFromThePopupLeavesNoWindowOnTheScreen) {
  quitWithThePopupOpen([&] {
    const auto origin = popup->origin();
    ASSERT_TRUE(origin);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The four rows are 27 pixels high under a margin of 6: Quit is the last.
    XTestFakeMotionEvent(display, -1, origin->first + 116, origin->second + 6 + 27 * 3 + 13,
                         CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
  });
}

TEST_F(StatusPopupAppTest, ATerminationWithThePopupOpenLeavesNoWindowOnTheScreen) {
  quitWithThePopupOpen([&] { app->signal(SIGTERM); });
}

TEST_F(StatusPopupAppTest, AFloodOfActivationsCostsABoundedAmountAndATerminationStillEndsIt) {
  ASSERT_TRUE(answers(20));
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app->pid())) << "the start-up never ended";
  const int before = openDescriptors(app->pid());
  for (const char* method : {"Activate", "ContextMenu", "SecondaryActivate"}) {
    SCOPED_TRACE(method);
    activate(method, 300);
    ASSERT_TRUE(answers(120)) << "the main loop stopped answering";
    spin(1);  // a fixed wait: a second popup window must not appear
    EXPECT_LE(popup->popupWindows().size(), 1u);
    EXPECT_LT(openDescriptors(app->pid()), std::max(100, before + 20))
        << before << " open descriptors before the flood";
  }

  // The flood is still arriving when the termination comes.
  activate("Activate", 2000);
  app->signal(SIGTERM);
  ASSERT_TRUE(app->waitForExit(30)) << "the termination was not honoured";
  EXPECT_EQ(app->exitStatus(), 0) << app->standardError();
}

}  // namespace
}  // namespace brindlet

#endif
