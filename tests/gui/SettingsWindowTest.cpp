// The settings window of an in-process delegate: opening, bringing forward, closing with the
// focus handed back, shortcut recording from real key presses, and its cancellation by a drag
// or by another application.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cmath>
#include <sstream>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "FrontmostApplication.h"
#include "NotePanel.h"
#include "OtherKeyboardClient.h"
#include "Screens.h"
#include "WindowStacking.h"

namespace brindlet {
namespace {

using brindlet::testing::DelegateHarness;
using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runUntil;
using brindlet::testing::spin;
using Json = nlohmann::json;

// Another application with a focusable window, in its own process.
class OtherApplication : public brindlet::testing::ChildProcess {
 public:
  OtherApplication() : ChildProcess({BRINDLET_SELECTION_CLIENT, "--title", "Other application"}) {}
};

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keyboard.display());
    harness = std::make_unique<DelegateHarness>();
    ASSERT_TRUE(harness->startFan());
  }
  void TearDown() override { harness.reset(); }

  SettingsWindow& settings() { return harness->delegate().settings(); }
  PreferencesEditing& editing() { return harness->delegate().preferencesEditing(); }

  // Opens the window and waits until its page is ready and it has the focus.
  ::testing::AssertionResult open() {
    settings().openSettings("preferences");
    if (!settings().view() || !runUntil([&] { return harness->isReady(*settings().view()); }, 20)) {
      return ::testing::AssertionFailure() << "the settings page never became ready";
    }
    if (!runUntil([&] { return settings().isKey(); }, 10)) {
      return ::testing::AssertionFailure() << "the settings window never got the focus";
    }
    if (!runUntil(
            [&] { return harness->evaluate(*settings().view(), "document.hasFocus()") == true; })) {
      return ::testing::AssertionFailure() << "the focus never reached the page";
    }
    harness->record(*settings().view());
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult startRecording() {
    harness->post(*settings().view(), {{"type", "beginShortcutRecording"}});
    if (!harness->waitForReceived(*settings().view(), "recordingReady")) {
      return ::testing::AssertionFailure() << "no recordingReady";
    }
    return ::testing::AssertionSuccess() << harness->delegate().state().recordingShortcut();
  }

  // A point of the window, from its top-left corner, in root coordinates.
  Point rootPointOf(double x, double fromTop) {
    const Rect root = Screens::rootCoordinates().toRoot(*settings().frame());
    return {root.x + x, root.y + fromTop};
  }

  void pointerTo(Point root) {
    XTestFakeMotionEvent(keyboard.display(), -1, int(std::lround(root.x)), int(std::lround(root.y)),
                         0);
    XSync(keyboard.display(), False);
    spin(0.1);  // pacing: the pointer rests before the next event
  }
  void button(bool down) {
    XTestFakeButtonEvent(keyboard.display(), 1, down ? True : False, 0);
    XSync(keyboard.display(), False);
    spin(0.15);  // pacing: the button is handled before the next event
  }

  OtherKeyboardClient keyboard;
  FrontmostApplication frontmost;
  std::unique_ptr<DelegateHarness> harness;
};

TEST_F(SettingsWindowTest, OpeningAgainBringsTheSameWindowForwardWithoutReloading) {
  ASSERT_TRUE(open());
  WebView* view = settings().view();
  harness->evaluate(*view, "window.__marker = 7; true");
  settings().openSettings("preferences");
  spin(0.3);  // a fixed wait: opening it again must not load a new page
  EXPECT_EQ(settings().view(), view);
  EXPECT_EQ(settings().mode(), "preferences");
  EXPECT_EQ(harness->evaluate(*view, "window.__marker"), 7);
  // A short page keeps the initial height.
  harness->post(*view, {{"type", "resizePreferences"}, {"height", 350}});
  runUntil([&] { return std::abs(settings().frame()->height - 442) <= 1; }, 10);
  EXPECT_NEAR(settings().frame()->height, 442, 1);
}

TEST_F(SettingsWindowTest, ClosingGivesTheFocusBackToThePreviousApplication) {
  OtherApplication other;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10));
  ASSERT_TRUE(open());
  EXPECT_TRUE(settings().previousWindow());
  // The page's "close" destroys the page itself: post it without waiting for an answer.
  settings().view()->evaluateScript(
      "window.webkit.messageHandlers.brindlet.postMessage({type: 'close'}); true",
      [](std::optional<Json>, const std::string&) {});
  ASSERT_TRUE(runUntil([&] { return settings().view() == nullptr; }, 10));
  EXPECT_FALSE(settings().view());
  EXPECT_EQ(settings().mode(), "");
  EXPECT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10));
  // The next opening builds a new window.
  ASSERT_TRUE(open());
}

TEST_F(SettingsWindowTest, KeysWhileRecordingBecomeShortcutKeyMessagesOnly) {
  ASSERT_TRUE(open());
  WebView& view = *settings().view();
  harness->evaluate(view,
                    "window.__keys = []; addEventListener('keydown', e => __keys.push(e.code),"
                    " true); addEventListener('keyup', e => __keys.push(e.code), true); true");
  ASSERT_TRUE(startRecording());
  EXPECT_TRUE(harness->delegate().state().recordingShortcut());

  keyboard.type(XK_t, ModifierFlags{true, true, false, false});
  ASSERT_TRUE(
      runUntil([&] { return harness->receivedOfType(view, "shortcutKey").size() >= 2; }, 10));
  const auto keys = harness->receivedOfType(view, "shortcutKey");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], (Json{{"type", "shortcutKey"},
                           {"code", "KeyT"},
                           {"key", "KeyT"},
                           {"down", true},
                           {"control", true},
                           {"alt", true},
                           {"shift", false},
                           {"meta", false},
                           {"repeat", false}}));
  EXPECT_EQ(keys[1]["down"], false);
  EXPECT_EQ(harness->evaluate(view, "window.__keys"), Json::array());

  harness->post(view, {{"type", "endShortcutRecording"}});
  EXPECT_FALSE(harness->delegate().state().recordingShortcut());
  EXPECT_FALSE(editing().shortcutRecording().active);
  EXPECT_TRUE(harness->receivedOfType(view, "recordingCancelled").empty());
}

TEST_F(SettingsWindowTest, APressOnADragZoneCancelsRecordingAndDragsTheWindow) {
  ASSERT_TRUE(open());
  WebView& view = *settings().view();
  ASSERT_TRUE(startRecording());
  const Rect before = *settings().frame();

  const Point start = rootPointOf(200, 15);
  pointerTo(start);
  button(true);
  EXPECT_TRUE(harness->waitForReceived(view, "recordingCancelled"));
  EXPECT_FALSE(harness->delegate().state().recordingShortcut());
  pointerTo({start.x + 30, start.y + 20});
  pointerTo({start.x + 60, start.y + 40});
  button(false);
  EXPECT_TRUE(runUntil(
      [&] {
        const Rect now = *settings().frame();
        return std::abs(now.x - before.x - 60) < 2 && std::abs(now.y - (before.y - 40)) < 2;
      },
      10))
      << settings().frame()->x << ", " << settings().frame()->y;
}

TEST_F(SettingsWindowTest, ClickingThePagesHoleReachesThePage) {
  ASSERT_TRUE(open());
  WebView& view = *settings().view();
  harness->evaluate(view,
                    "window.__downs = 0; addEventListener('mousedown', (e) => {"
                    " ++__downs; e.stopPropagation(); }, true); true");
  const Rect before = *settings().frame();
  for (const auto& [x, fromTop] : {std::pair{66.0, 18.0}, std::pair{200.0, 200.0}}) {
    pointerTo(rootPointOf(x, fromTop));
    button(true);
    button(false);
  }
  EXPECT_EQ(harness->evaluate(view, "window.__downs"), 2);
  EXPECT_EQ(*settings().frame(), before);
}

// A note arriving while the settings window has the focus peeks the fan: the window stays above
// it, as it stands one level above the fan while it has the focus. The fan that testing mode
// shows at start-up may have gone by now; the peek shows it either way.
TEST_F(SettingsWindowTest, TheFocusedWindowStaysAboveTheFanWhenANotePeeks) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(runUntil([&] { return settings().isKey(); }, 10));
  Fan& fan = harness->delegate().fan();
  fan.reveal(false, true);
  spin(0.5);  // a fixed wait: the peek must not cover the settings window or take its focus
  EXPECT_TRUE(panelStacksAbove(*settings().panel(), *fan.panel()));
  EXPECT_TRUE(settings().isKey());
}

// The page's own drag handle: "moveWindow" hands the window to the window manager while the
// button is held, and in testing mode reports both origins once the move has ended.
TEST_F(SettingsWindowTest, APageDragMovesTheWindowAndReportsBothOrigins) {
  ASSERT_TRUE(open());
  const Rect before = *settings().frame();
  ::testing::internal::CaptureStdout();
  // The page's header in the hole of the top band: its mouse-down posts "moveWindow".
  const Point start = rootPointOf(66, 18);
  pointerTo(start);
  button(true);
  pointerTo({start.x + 30, start.y + 20});
  pointerTo({start.x + 60, start.y + 40});
  button(false);
  const bool moved = runUntil(
      [&] {
        const Rect now = *settings().frame();
        return std::abs(now.x - before.x - 60) < 2 && std::abs(now.y - (before.y - 40)) < 2;
      },
      10);
  // The ended move is reported on standard output. A capture is read only by ending it: it is
  // read and begun again until the report's line is whole.
  std::string printed;
  const auto reported = [&] {
    const auto at = printed.find("CHECK: settings drag");
    return at != std::string::npos && printed.find('\n', at) != std::string::npos;
  };
  for (const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;;) {
    printed += ::testing::internal::GetCapturedStdout();
    if (reported() || g_get_monotonic_time() > deadline) {
      break;
    }
    ::testing::internal::CaptureStdout();
    spin(0.05);  // pacing: each look at the capture makes a file
  }
  ASSERT_TRUE(moved) << settings().frame()->x << ", " << settings().frame()->y;
  const Rect after = *settings().frame();
  std::ostringstream line;
  line << "CHECK: settings drag {" << before.x << ", " << before.y << "} -> {" << after.x << ", "
       << after.y << "}\n";
  EXPECT_NE(printed.find(line.str()), std::string::npos) << printed;
}

// A "moveWindow" that comes after the button went up (its mouse-up not handled yet) must not
// start a move: the window manager would have the window follow the pointer until a click.
TEST_F(SettingsWindowTest, MoveWindowWithoutTheLeftButtonHeldLeavesTheWindowAlone) {
  ASSERT_TRUE(open());
  const Rect before = *settings().frame();
  ::testing::internal::CaptureStdout();
  pointerTo(rootPointOf(200, 200));
  button(true);
  XTestFakeButtonEvent(keyboard.display(), 1, False, 0);
  XSync(keyboard.display(), False);
  settings().moveSettingsWindow();
  pointerTo(rootPointOf(280, 280));
  spin(0.5);  // a fixed wait: the window must not follow the pointer
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(*settings().frame(), before);
  EXPECT_EQ(printed.find("CHECK: settings drag"), std::string::npos) << printed;
  button(true);  // ends a move the window manager may have started
  button(false);
}

TEST_F(SettingsWindowTest, AnotherApplicationBecomingActiveCancelsRecording) {
  ASSERT_TRUE(open());
  WebView& view = *settings().view();
  ASSERT_TRUE(startRecording());
  OtherApplication other;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10));
  EXPECT_TRUE(harness->waitForReceived(view, "recordingCancelled"));
  EXPECT_FALSE(harness->delegate().state().recordingShortcut());
}

}  // namespace
}  // namespace brindlet
