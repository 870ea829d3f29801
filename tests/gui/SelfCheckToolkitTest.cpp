// The self-checks' awaited operations on a live delegate: scripts, snapshots, the settings wait.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "Snapshots.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

using testing::DelegateHarness;
using testing::runUntil;

// Runs a task to its end on the main loop; the error it ended with, as text ("" for none).
template <typename Body>
std::string runTask(Body body, double seconds = 20) {
  bool finished = false;
  std::string failure;
  // The coroutine of a lambda reads its captures from the lambda object itself, so `body` is kept
  // as a parameter here and stays alive while the task runs below.
  launch(body(), [&](std::exception_ptr error) {
    finished = true;
    if (error) {
      // An exception_ptr can't be inspected directly, so it is thrown again to learn its type.
      try {
        std::rethrow_exception(error);
      } catch (const AppError& e) {
        failure = e.debugDescription();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
  });
  // A timeout is recorded here and the function still returns "", so a caller that expects ""
  // passes its own check while the test fails on this one.
  EXPECT_TRUE(runUntil([&] { return finished; }, seconds));
  return failure;
}

TEST(SelfCheckToolkitTest, ScriptsGiveTheirValueOrThrowTheirError) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  WebView& fan = harness.fan();
  nlohmann::json value;
  EXPECT_EQ(runTask([&]() -> Task<> { value = co_await evaluateScript(fan, "[1 + 2, 'a']"); }), "");
  EXPECT_EQ(value, nlohmann::json::parse("[3, \"a\"]"));

  // Only "boom" is looked for, which leaves the wording around the page's error free to change.
  const std::string failure = runTask(
      [&]() -> Task<> { co_await evaluateScript(fan, "(() => { throw new Error('boom'); })()"); });
  EXPECT_NE(failure.find("boom"), std::string::npos) << failure;
}

TEST(SelfCheckToolkitTest, WebViewAndWindowSnapshotsArePngFilesOfTheirSize) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  harness.delegate().fan().reveal(false, false);
  testing::TemporaryFolder folder("brindlet-snapshots");
  const auto page = folder.path() / "page.png";
  const auto window = folder.path() / "window.png";
  EXPECT_EQ(runTask([&]() -> Task<> { co_await snapshot(harness.fan(), page); }), "");
  ASSERT_TRUE(runUntil([&] { return harness.delegate().fan().panel()->isVisible(); }, 5));
  snapshotWindow(*harness.delegate().fan().panel(), window);

  // Both pictures are held to the panel's frame, so the web view has to fill the panel and neither
  // file may be scaled.
  const Rect frame = harness.delegate().fan().panel()->frame();
  for (const auto& file : {page, window}) {
    auto image = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    // An unreadable file gives a null pixbuf, so stop before its size is asked for.
    ASSERT_TRUE(image) << file;
    EXPECT_EQ(gdk_pixbuf_get_width(image.get()), int(frame.width)) << file;
    EXPECT_EQ(gdk_pixbuf_get_height(image.get()), int(frame.height)) << file;
  }
}

TEST(SelfCheckToolkitTest, WaitForSettingsFailsWithoutThePageAndReturnsItOnceReady) {
  DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  AppDelegate& delegate = harness.delegate();
  // This must run before the settings are opened, and the wait has to give up by itself within the
  // 20 seconds of runTask.
  EXPECT_EQ(runTask([&]() -> Task<> { co_await waitForSettings(delegate); }),
            "invalidConfiguration(\"Settings did not initialize\")");

  delegate.settings().openSettings("preferences");
  WebView* ready = nullptr;
  EXPECT_EQ(runTask([&]() -> Task<> { ready = co_await waitForSettings(delegate); }), "");
  EXPECT_EQ(ready, delegate.settings().view());
  // The assertion guards the dereference that follows.
  ASSERT_NE(ready, nullptr);
  EXPECT_TRUE(delegate.bridge().isReady(*ready));
}

}  // namespace
}  // namespace brindlet
