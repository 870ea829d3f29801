// The fan beside other windows, with both event monitors installed as a person runs it: it
// gives up the keyboard when another window takes the focus, and a pending edge hover never
// opens it over the settings window just opened.

#include "PointerTestDesktop.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FanDelegateFixture.h"
#include "FrontmostApplication.h"
#include "NotePanel.h"
#include "WindowFocus.h"

namespace brindlet {
namespace {

using testing::ChildProcess;
using testing::Desktop;
using testing::FanDelegate;
using testing::runUntil;
using testing::spin;

class FanFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.connected());
    // Off every card and far below the top band: nothing keeps the fan open.
    desktop.moveTo(640, 600);
    ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
    ASSERT_TRUE(fan.fanReady());
  }

  Desktop desktop;
  FanDelegate fan{FanDelegate::Mode::desktop};
};

TEST_F(FanFocusTest, AnotherWindowTakingTheFocusEndsKeyboardAccessAndClosesTheFan) {
  fan->fan().reveal(true, false);
  NotePanel& panel = *fan->fan().panel();
  ASSERT_TRUE(runUntil([&] { return panelHasFocus(panel); }, 5));
  EXPECT_TRUE(panel.keyboardAccess());

  ChildProcess other({BRINDLET_SELECTION_CLIENT, "--title", "Other application"});
  FrontmostApplication frontmost;
  ASSERT_TRUE(runUntil([&] { return frontmost.processId() == other.pid(); }, 10));
  EXPECT_TRUE(runUntil([&] { return !panel.keyboardAccess(); }, 2));
  // The pointer has not moved: only the focus change can have closed it.
  EXPECT_TRUE(runUntil([&] { return !fan->state().expanded(); }, 2));
}

TEST_F(FanFocusTest, OpeningTheSettingsStopsAPendingEdgeHover) {
  desktop.moveTo(640, 0);
  ASSERT_TRUE(runUntil([&] { return fan->state().arming(); }, 10));
  fan->settings().openSettings("preferences");
  spin(1.0);  // a fixed wait: twice the hover delay, the fan must not open
  EXPECT_FALSE(fan->state().expanded());
}

}  // namespace
}  // namespace brindlet
