// What Brindlet copies stays on the clipboard after it quits, where a clipboard manager runs:
// at quit it hands its contents over, as the platform's pasteboard would keep them. To our own
// small manager (another X client) through the manager's protocol, and to Debian's
// xfce4-clipman, which only reads the clipboard when its owner changes.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "ChildProcess.h"
#include "ClipboardClients.h"
#include "DispatchTestDelegate.h"
#include "FanDelegateFixture.h"
#include "FrontmostApplication.h"
#include "GLibHolders.h"
#include "GuiTestSupport.h"
#include "ProcessTreeRest.h"
#include "SessionStore.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

using testing::ChildProcess;
using testing::FanDelegate;
using testing::runUntil;

Window clipboardOwner() {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

bool managerRuns() {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False)) != None;
}

struct Case {
  const char* name;
  // Puts something on the clipboard as the application does; returns the type and the bytes a
  // reader must find there after the quit.
  std::function<std::pair<std::string, std::string>(AppDelegate&)> write;
};

TEST(ClipboardHandOffTest, WhatWeCopiedStaysOnTheClipboardAfterQuit) {
  const Case cases[] = {
      {"a copied text note",
       [](AppDelegate& app) {
         app.transfer().copy(app.stores().notes().addText("kept after quit", "0"));
         return std::pair<std::string, std::string>{"UTF8_STRING", "kept after quit"};
       }},
      {"a collected selection or copied text",
       [](AppDelegate& app) {
         app.clipboard().writeText("selected elsewhere");
         return std::pair<std::string, std::string>{"UTF8_STRING", "selected elsewhere"};
       }},
      {"a copied image note",
       [](AppDelegate& app) {
         const std::string png = testing::pngBytes(8, 6);
         app.transfer().copy(app.stores().notes().addPNG(png, "picture", "0", 8, 6, std::nullopt));
         return std::pair<std::string, std::string>{"image/png", png};
       }},
  };
  ChildProcess manager({BRINDLET_CLIPBOARD_MANAGER});
  ASSERT_TRUE(runUntil(managerRuns, 10));
  testing::TemporaryFolder scratch("brindlet-handoff");
  for (const Case& c : cases) {
    std::pair<std::string, std::string> expected;
    {
      FanDelegate app(FanDelegate::Mode::desktop);
      const Window before = clipboardOwner();
      expected = c.write(*app);
      ASSERT_TRUE(runUntil([&] { return clipboardOwner() != before; }, 10))
          << c.name << ": the write never claimed the clipboard";
    }  // quits: the shut-down steps run
    const auto read = testing::readClipboard(expected.first, scratch.path());
    ASSERT_TRUE(read) << c.name << ": nothing on the clipboard after quit";
    EXPECT_EQ(testing::asText(*read), expected.second) << c.name;
  }
}

// A manager that never answers (hung, or slow beyond reason) holds the quit a moment only.
TEST(ClipboardHandOffTest, AManagerThatNeverAnswersHoldsTheQuitAMomentOnly) {
  ChildProcess manager({BRINDLET_CLIPBOARD_MANAGER, "--silent"});
  ASSERT_TRUE(runUntil(managerRuns, 10));
  std::optional<FanDelegate> app(std::in_place, FanDelegate::Mode::desktop);
  const Window before = clipboardOwner();
  (*app)->clipboard().writeText("for nobody");
  ASSERT_TRUE(runUntil([&] { return clipboardOwner() != before; }, 10))
      << "the write never claimed the clipboard";
  const auto quitting = std::chrono::steady_clock::now();
  app.reset();  // quits: the shut-down steps run
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - quitting;
  EXPECT_LT(waited.count(), 5) << "the quit waited on the silent clipboard manager";
}

#if defined(BRINDLET_APP_BINARY) && defined(BRINDLET_SELECTION_CLIENT)

// The real binary as a person runs it puts something on the clipboard; Debian's xfce4-clipman
// starts only then, so it never saw that copy: it takes the clipboard only when its owner
// changes, and never answers the manager protocol's request.
class XfceClipmanHandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!clipman_) {
      // CI installs it (scripts/install-deps.sh): there, a missing manager is a failure.
      if (g_getenv("CI") != nullptr) {
        FAIL() << "xfce4-clipman is not installed; scripts/install-deps.sh installs it";
      }
      GTEST_SKIP() << "xfce4-clipman is not installed";
    }
    // Its settings service, started by the session bus, keeps to this test's folders too.
    ASSERT_TRUE(testing::runCommand(
        "dbus-update-activation-environment XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME"));
    app_ =
        std::make_unique<testing::AppProcess>(scratch_.path() / "app", std::vector<std::string>{});
  }

  std::optional<std::string> clipboardText() {
    const auto read = testing::readClipboard("UTF8_STRING", scratch_.path());
    return read ? std::optional<std::string>(testing::asText(*read)) : std::nullopt;
  }

  // Starts the manager after the copy, quits with SIGTERM as a session's end does (the same
  // steps as "Quit"), and says how long the quit took.
  double startManagerAndQuit() {
    manager_ = std::make_unique<ChildProcess>(std::vector<const char*>{clipman_.get()});
    EXPECT_TRUE(runUntil(managerRuns, 10)) << "xfce4-clipman did not start";
    // Its start is over once it rests.
    EXPECT_TRUE(testing::waitUntilProcessTreeRests(manager_->pid()))
        << "xfce4-clipman never came to rest";
    const auto quitting = std::chrono::steady_clock::now();
    app_->signal(SIGTERM);
    EXPECT_TRUE(app_->waitForExit(20));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - quitting;
    return took.count();
  }

  GCharPtr clipman_{g_find_program_in_path("xfce4-clipman")};
  testing::TemporaryFolder scratch_{"brindlet-clipman"};
  std::unique_ptr<testing::AppProcess> app_;
  std::unique_ptr<ChildProcess> manager_;
};

// A line collected with the text shortcut, which puts it on the clipboard.
TEST_F(XfceClipmanHandOffTest, KeepsACollectedLineItNeverSawCopied) {
  const std::string text = "kept by xfce4-clipman";
  ChildProcess client({BRINDLET_SELECTION_CLIENT, "--text", text.c_str()});
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == client.pid(); }, 10));
  // The shortcut works once the application has started: press until it has.
  ASSERT_TRUE(runUntil(
      [&] {
        return !app_->exited() && testing::runCommand("xdotool key ctrl+alt+t") &&
               runUntil([&] { return clipboardText() == text; }, 1);
      },
      30))
      << "the text shortcut put nothing on the clipboard\n"
      << app_->standardError();

  const double took = startManagerAndQuit();
  EXPECT_TRUE(runUntil([&] { return clipboardText() == text; }, 10))
      << "the copy was lost with the quit";
  // Generous for a loaded machine; an idle one quits in well under a second.
  EXPECT_LT(took, 2) << "the quit waited on xfce4-clipman";
}

// A copy made inside a page (Control+C in the settings window: WebKit's own clipboard write,
// which marks it for GTK's hand-off as the process exits, ten seconds for a manager that never
// answers).
TEST_F(XfceClipmanHandOffTest, KeepsAPageCopyAndDoesNotWaitForGtksHandOff) {
  // Started: its fan window exists (hidden) once it holds the application's name on the bus, so
  // the launch below reaches it instead of starting a copy of its own.
  ASSERT_TRUE(runUntil([] { return testing::runCommand("xdotool search --name '^Kestrap$'"); }, 30))
      << app_->standardError();
  ASSERT_TRUE(runUntil(
      [&] {
        testing::AppProcess opener(scratch_.path() / "opener", {"--action", "settings"});
        return opener.waitForExit(10) &&
               runUntil([] { return testing::runCommand("xdotool search --name '^Settings$'"); },
                        5);
      },
      30))
      << app_->standardError();
  ASSERT_TRUE(testing::waitUntilProcessTreeRests(app_->pid())) << "its page never loaded";
  std::optional<std::string> copied;
  ASSERT_TRUE(runUntil(
      [&] {
        testing::runCommand("xdotool key ctrl+a");
        testing::runCommand("xdotool key ctrl+c");
        return runUntil(
            [&] {
              copied = clipboardText();
              return copied && !copied->empty();
            },
            1);
      },
      10))
      << "nothing was copied from the page";

  const double took = startManagerAndQuit();
  EXPECT_TRUE(runUntil([&] { return clipboardText() == copied; }, 10))
      << "the copy was lost with the quit";
  EXPECT_LT(took, 5) << "the quit waited on xfce4-clipman";
}

#endif

}  // namespace
}  // namespace brindlet
