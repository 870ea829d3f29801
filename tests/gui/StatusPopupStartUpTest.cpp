// The real program outside testing mode beside our StatusNotifierItem tray, clicked the moment
// its item appears, with and without a compositor, watched from outside without pause: nothing
// of it shows while it starts (the popup draws its first frame unseen, beside the screens), and
// the popup opens however early the click, and it reaches the screen only with its rows drawn,
// at the first opening and at every one after it.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "PopupOnScreen.h"
#include "SessionBusClient.h"
#include "TemporaryFolder.h"
#include "TrayGeometry.h"

#if defined(BRINDLET_SNI_TRAY) && defined(BRINDLET_APP_BINARY)

namespace brindlet {
namespace {

using testing::AppProcess;
using testing::ChildProcess;
using testing::PopupOnScreen;
using testing::runUntil;
using testing::SessionBusClient;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The parameter: whether a compositor runs (xcompmgr, started here: the display has none).
class StatusPopupStartUpTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      compositor = std::make_unique<ChildProcess>(std::vector<const char*>{"xcompmgr", "-c"});
    }
    sniTray = std::make_unique<ChildProcess>(std::vector{BRINDLET_SNI_TRAY});
    ASSERT_TRUE(runUntil([&] { return bus.nameHasOwner("org.kde.StatusNotifierWatcher"); }, 10));
  }

  // Every window of ours on the screen now that is not the popup, and the popup if it shows
  // without its rows.
  void lookAtTheScreen(PopupOnScreen& popup, Clock::time_point start, const char* stage) {
    for (const auto& [width, height] : popup.shownWindowSizes()) {
      if (width != int(tray::kPopupSize.width) || height != int(tray::kPopupSize.height)) {
        faults.push_back(std::string(stage) + ": a window of " + std::to_string(width) + "×" +
                         std::to_string(height) + " showed at " +
                         std::to_string(secondsSince(start)) + " s");
      }
    }
    if (popup.shown()) {
      const auto drawn = popup.drawnShare();
      if (!drawn || *drawn <= 0.01) {
        faults.push_back(std::string(stage) + ": the popup showed without its rows at " +
                         std::to_string(secondsSince(start)) + " s");
      } else {
        shownWithRows = true;
      }
    }
  }

  SessionBusClient bus;
  testing::TemporaryFolder home{"brindlet-popup-start-up"};
  std::unique_ptr<ChildProcess> compositor;
  std::unique_ptr<ChildProcess> sniTray;
  std::vector<std::string> faults;
  bool shownWithRows = false;
};

TEST_P(StatusPopupStartUpTest, AClickTheMomentTheItemAppearsShowsThePopupOnlyWithItsRows) {
  const auto start = Clock::now();
  AppProcess app(home.path(), std::vector<std::string>{});
  PopupOnScreen popup(app.pid(), int(tray::kPopupSize.width), int(tray::kPopupSize.height));
  ASSERT_TRUE(popup.connected());
  if (GetParam()) {
    ASSERT_TRUE(popup.compositorRuns()) << "xcompmgr did not start";
  }

  // Until its item registers, the screen is looked at between the questions to the bus.
  std::string service;
  auto asked = Clock::now();
  while (service.empty() && secondsSince(start) < 30) {
    lookAtTheScreen(popup, start, "starting");
    if (secondsSince(asked) > 0.02) {
      asked = Clock::now();
      const auto items = testing::registeredStatusNotifierItems(bus);
      if (!items.empty()) {
        service = items.front().substr(0, items.front().find('/'));
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_FALSE(service.empty()) << "the item never registered";

  // The click, as a host sends it, then every frame until the popup has stood for a second.
  bus.callWithoutWaiting(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                         g_variant_new("(ii)", 640, 20));
  bus.flush();
  const auto clicked = Clock::now();
  std::optional<Clock::time_point> firstShown;
  while (secondsSince(clicked) < 15 && !(firstShown && secondsSince(*firstShown) > 1)) {
    lookAtTheScreen(popup, start, "opening");
    if (shownWithRows && !firstShown) {
      firstShown = Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_TRUE(shownWithRows) << "the popup never showed";
  for (size_t i = 0; i < faults.size() && i < 5; ++i) {
    ADD_FAILURE() << faults[i];
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " frames showed what they should not";
}

// Opened and closed again and again from the item, as a host calls it: each opening is watched
// without pause from the call until its rows show, and no frame shows the plain material. A
// window mapped again shows at once where no compositor runs, before its page has drawn again.
TEST_P(StatusPopupStartUpTest, EveryReopeningShowsThePopupOnlyWithItsRows) {
  const auto start = Clock::now();
  AppProcess app(home.path(), std::vector<std::string>{});
  PopupOnScreen popup(app.pid(), int(tray::kPopupSize.width), int(tray::kPopupSize.height));
  ASSERT_TRUE(popup.connected());
  std::string service;
  ASSERT_TRUE(runUntil(
      [&] {
        const auto items = testing::registeredStatusNotifierItems(bus);
        if (!items.empty()) {
          service = items.front().substr(0, items.front().find('/'));
        }
        return !service.empty();
      },
      30))
      << "the item never registered";
  const auto activate = [&] {
    bus.callWithoutWaiting(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                           g_variant_new("(ii)", 640, 20));
    bus.flush();
  };

  for (int opening = 0; opening < 5; ++opening) {
    activate();
    const auto clicked = Clock::now();
    shownWithRows = false;
    while (secondsSince(clicked) < 15 && !shownWithRows) {
      lookAtTheScreen(popup, start, "opening");
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(shownWithRows) << "opening " << opening << " never showed";
    // Past a burst of activations, so the next one closes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    activate();
    ASSERT_TRUE(runUntil([&] { return !popup.shown(); }, 5)) << "closing " << opening;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  for (size_t i = 0; i < faults.size() && i < 5; ++i) {
    ADD_FAILURE() << faults[i];
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " frames showed what they should not";
}

INSTANTIATE_TEST_SUITE_P(Desktops, StatusPopupStartUpTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithACompositor" : "WithoutACompositor";
                         });

}  // namespace
}  // namespace brindlet

#endif
