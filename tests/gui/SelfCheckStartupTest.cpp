// What a testing run does at start-up for its self-checks: the seed notes and the launcher.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DispatchTestDelegate.h"
#include "GuiTestSupport.h"
#include "SelfCheckLauncher.h"
#include "SelfCheckRunner.h"

namespace brindlet {
namespace {

using testing::runUntil;

struct Rgb {
  int red, green, blue;
};

Rgb pixelAt(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return Rgb{p[0], p[1], p[2]};
}

::testing::AssertionResult near(Rgb got, Rgb want) {
  if (std::abs(got.red - want.red) <= 2 && std::abs(got.green - want.green) <= 2 &&
      std::abs(got.blue - want.blue) <= 2) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "rgb(" << got.red << ", " << got.green << ", " << got.blue << ") instead of rgb("
         << want.red << ", " << want.green << ", " << want.blue << ")";
}

// A delegate in testing mode started with the given extra words.
class SeededDelegate {
 public:
  explicit SeededDelegate(std::vector<std::string> extra, SelfCheckRunner* selfChecks = nullptr)
      : delegate_(application_, words(extra), selfChecks) {
    delegate_.applicationDidFinishLaunching();
  }
  ~SeededDelegate() { delegate_.applicationWillTerminate(); }
  AppDelegate& delegate() { return delegate_; }
  const std::vector<InboxItem>& notes() { return delegate_.stores().notes().items(); }

 private:
  static std::vector<std::string> words(std::vector<std::string> extra) {
    std::vector<std::string> all{"brindlet", "--ui-root",
                                 std::string(BRINDLET_RESOURCES_DIR) + "/NativeUI"};
    all.insert(all.end(), extra.begin(), extra.end());
    all.push_back("--smoke-test");
    return all;
  }
  Application application_;
  AppDelegate delegate_;
};

TEST(SeedNotesTest, ATestingRunStartsWithTheDrawnSampleThenTheThreeLineText) {
  const std::string picture = std::string(BRINDLET_FIXTURES_DIR) + "/../../resources/BrandIcon.png";
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool sample;  // else the picture the command line names
  };
  const Case cases[] = {
      {"no picture named", {}, true},
      {"a missing picture", {"--smoke-image", "/nonexistent/picture.png"}, true},
      {"a picture that loads", {"--smoke-image", picture}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeededDelegate delegate(c.extra);
    const auto& notes = delegate.notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind(), "image");
    EXPECT_EQ(notes[0].title, "海边的小城.png");
    ASSERT_EQ(notes[1].kind(), "text");
    EXPECT_EQ(*notes[1].text, "A little idea\nKeep useful things close.\nTake a breath.");

    auto stored =
        GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(notes[0].fileURL.c_str(), nullptr));
    ASSERT_TRUE(stored);
    if (!c.sample) {
      auto original =
          GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(picture.c_str(), nullptr));
      ASSERT_TRUE(original);
      EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), gdk_pixbuf_get_width(original.get()));
      EXPECT_EQ(gdk_pixbuf_get_height(stored.get()), gdk_pixbuf_get_height(original.get()));
      continue;
    }
    ASSERT_EQ(gdk_pixbuf_get_width(stored.get()), 480);
    ASSERT_EQ(gdk_pixbuf_get_height(stored.get()), 300);
    // The triangle stands on the bottom edge with its apex 260 above it (40 from the top).
    const Rgb field{128, 184, 204};
    const Rgb triangle{38, 102, 102};
    EXPECT_TRUE(near(pixelAt(stored.get(), 5, 5), field));
    EXPECT_TRUE(near(pixelAt(stored.get(), 200, 60), triangle));
    EXPECT_TRUE(near(pixelAt(stored.get(), 240, 290), triangle));
    EXPECT_TRUE(near(pixelAt(stored.get(), 5, 150), field));
    EXPECT_TRUE(near(pixelAt(stored.get(), 475, 290), field));
  }
}

// Stands in for the self-checks the entry point hands the shell.
struct CountingRunner : SelfCheckRunner {
  void run(ShellDoor&) override { ++runs; }
  int runs = 0;
};

TEST(SelfCheckLauncherTest, RunsOnceAfterTheFirstReadyAndNotAgainWhenTheFanPageReloads) {
  CountingRunner runner;
  SeededDelegate app({}, &runner);
  AppDelegate& delegate = app.delegate();
  WebView& fan = *delegate.fan().view();
  ASSERT_TRUE(runUntil([&] { return runner.runs == 1; }, 25));

  // A restarted web process reloads the page, which posts "ready" again.
  fan.terminateWebProcess();
  ASSERT_TRUE(runUntil([&] { return !delegate.bridge().isReady(fan); }, 10));
  ASSERT_TRUE(runUntil([&] { return delegate.bridge().isReady(fan); }, 20));
  testing::spin(2.0);  // a fixed wait: the reloaded page must not start the check again
  EXPECT_EQ(runner.runs, 1);
}

// The watchdog stays quiet once the launcher ran, whether or not a check started.
TEST(SelfCheckLauncherTest, ARunCountsAsStartedWithOrWithoutACheck) {
  SeededDelegate app({});
  CountingRunner runner;
  SelfCheckLauncher withChecks(app.delegate(), &runner);
  SelfCheckLauncher withoutChecks(app.delegate(), nullptr);
  EXPECT_FALSE(withChecks.smokeStarted());
  withChecks.launch();
  withoutChecks.launch();
  EXPECT_TRUE(withChecks.smokeStarted());
  EXPECT_TRUE(withoutChecks.smokeStarted());
  EXPECT_EQ(runner.runs, 1);
}

}  // namespace
}  // namespace brindlet
