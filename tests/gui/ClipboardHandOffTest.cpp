// What Brindlet copies stays on the clipboard after it quits, where a clipboard manager runs:
// at quit it hands its contents over through the manager's protocol (our own small manager,
// another X client), as the platform's pasteboard would keep them.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ClipboardClients.h"
#include "DispatchTestDelegate.h"
#include "FanDelegateFixture.h"
#include "SessionStore.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

using testing::ChildProcess;
using testing::FanDelegate;
using testing::runUntil;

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
         app.transfer().copy(app.stores().notes()->addText("kept after quit", "0"));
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
         app.transfer().copy(app.stores().notes()->addPNG(png, "picture", "0", 8, 6, std::nullopt));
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
      expected = c.write(*app);
      testing::spin(0.2);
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
  (*app)->clipboard().writeText("for nobody");
  testing::spin(0.2);
  const auto quitting = std::chrono::steady_clock::now();
  app.reset();  // quits: the shut-down steps run
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - quitting;
  EXPECT_LT(waited.count(), 5) << "the quit waited on the silent clipboard manager";
}

}  // namespace
}  // namespace brindlet
