// The real program outside testing mode beside our StatusNotifierItem tray, watched from outside
// as a person sees it: the popup reaches the screen with its rows already drawn, and a program
// that calls the item thousands of times without waiting costs it nothing lasting.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "PopupOnScreen.h"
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
  spin(3);  // the start-up's own work is over, the popup's unseen first frame with it
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    spin(1);  // a person's pause between clicks
    activate();
    ASSERT_TRUE(waitShown(10)) << "the popup never showed";
    const auto drawn = popup->drawnShare();
    ASSERT_TRUE(drawn);
    EXPECT_GT(*drawn, 0.01) << "the popup showed before its rows were drawn";
    spin(1);
    activate();
    ASSERT_TRUE(runUntil([&] { return !popup->shown(); }, 5)) << "the second call left it open";
  }
}

TEST_F(StatusPopupAppTest, AFloodOfActivationsCostsABoundedAmountAndATerminationStillEndsIt) {
  ASSERT_TRUE(answers(20));
  spin(2);  // the start-up's own work is over
  const int before = openDescriptors(app->pid());
  for (const char* method : {"Activate", "ContextMenu", "SecondaryActivate"}) {
    SCOPED_TRACE(method);
    activate(method, 300);
    ASSERT_TRUE(answers(120)) << "the main loop stopped answering";
    spin(1);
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
