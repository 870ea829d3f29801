// Under a window manager, with the fan open and the page's cards reported: a click between the
// cards passes through the panel to the window below, a click on a card reaches the page, also
// when the pointer got there by a warp, which makes no motion of its own.

#include "PointerTestDesktop.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>

#include <string>
#include <vector>

#include "FanDelegateFixture.h"
#include "FanGeometry.h"
#include "NotePanel.h"
#include "NotePanelInternals.h"
#include "Screens.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "WebViewInternals.h"

namespace brindlet {
namespace {

using testing::Desktop;
using testing::FanDelegate;
using testing::runUntil;
using testing::runUntilSteady;
using testing::spin;

class PointerClickThroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.connected());
    desktop.moveTo(640, 790);  // well away from the fan
    fan.recordPagePosts(true);
    ASSERT_TRUE(fan.fanReady());
    // Outside testing mode: both event monitors follow the pointer.
    ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
    noteId = fan->stores().notes().addText("Click me", "0").id;
    // Pinned, so moving off the cards does not close the fan.
    fan->fan().pinNotes();
    ASSERT_TRUE(runUntil([&] { return !fan->state().cardHitAreas().empty(); }, 10))
        << "the page reported no cards";
    // The card's arrival animation settles: the page reports again as it moves.
    ASSERT_TRUE(runUntil(
        [&] {
          return testing::evaluateAndWait(*fan->fan().view(),
                                          "document.getAnimations().length === 0")
                     .value == nlohmann::json(true);
        },
        20))
        << "the card kept moving";
    ASSERT_TRUE(runUntilSteady(
        [&] {
          const auto areas = fan->state().cardHitAreas();
          return std::vector<fan::CardHitArea>(areas.begin(), areas.end());
        },
        0.6, 20))
        << "the card kept moving";
    ASSERT_FALSE(fan->state().cardHitAreas().empty());
    panel = Screens::rootCoordinates().toRoot(fan->fan().panel()->frame());
    card = fan->state().cardHitAreas().front().centre;
    ASSERT_FALSE(fan::hitsCard(between, fan->state().cardHitAreas()));
    desktop.takePresses();
    // A click is the page's once the pointer's entry has reached it.
    g_signal_connect(webViewWidget(*fan->fan().view()), "enter-notify-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer count) -> gboolean {
                       ++*static_cast<int*>(count);
                       return FALSE;
                     }),
                     &enters);
  }

  // The panel's input region on the server, as the next click meets it.
  bool panelTakesClicks() {
    GtkWidget* window = panelWindow(*fan->fan().panel());
    return window != nullptr && gtk_widget_get_window(window) != nullptr &&
           desktop.takesClicks(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  }

  // The panel's input region, and the window manager's frame around it once it follows.
  bool clicksPassThrough() { return !panelTakesClicks() && desktop.underThePointer(); }
  bool clicksReachThePanel() { return panelTakesClicks() && !desktop.underThePointer(); }

  bool clickReachesTheWindowBelow() {
    desktop.click();
    int presses = 0;
    return runUntil(
        [&] {
          presses += desktop.takePresses();
          return presses > 0;
        },
        10);
  }

  bool clickReachesTheCard() {
    fan.posted.clear();
    desktop.click();
    if (!runUntil([&] { return fan.pagePosted("copy"); }, 10)) {
      return false;
    }
    for (const auto& body : fan.posted) {
      if (body.value("type", "") == "copy" && body.value("id", "") != noteId) {
        return false;
      }
    }
    return desktop.takePresses() == 0;
  }

  Desktop desktop;
  int enters = 0;
  FanDelegate fan{FanDelegate::Mode::desktop};
  std::string noteId;
  Rect panel;
  fan::Point card;
  // The page keeps its cards clear of this corner.
  const fan::Point between{10, 340};
};

TEST_F(PointerClickThroughTest, ClicksBetweenCardsPassThroughAndClicksOnACardReachThePage) {
  desktop.moveTo(panel.x + between.x, panel.y + between.y);
  ASSERT_TRUE(runUntil(
      [&] { return fan->fan().panel()->ignoresMouseEvents() && clicksPassThrough(); }, 10));
  EXPECT_TRUE(clickReachesTheWindowBelow()) << "the click between the cards was taken";
  EXPECT_FALSE(fan.pagePosted("copy"));

  enters = 0;
  desktop.moveTo(panel.x + card.x, panel.y + card.y);
  ASSERT_TRUE(runUntil(
      [&] { return !fan->fan().panel()->ignoresMouseEvents() && clicksReachThePanel(); }, 10));
  ASSERT_TRUE(runUntil([&] { return enters > 0; }, 10))
      << "the page never heard the pointer come in";
  EXPECT_TRUE(clickReachesTheCard()) << "the click on the card did not reach the page";
}

// A program centring the pointer, a remote desktop or `xdotool mousemove` puts it on the card in
// one jump: the next click is the card's all the same, without the pointer moving again.
TEST_F(PointerClickThroughTest, AClickAfterAWarpOntoACardReachesThePage) {
  desktop.moveTo(panel.x + between.x, panel.y + between.y);
  ASSERT_TRUE(runUntil(
      [&] { return fan->fan().panel()->ignoresMouseEvents() && clicksPassThrough(); }, 10));
  spin(1);  // a fixed wait: the page is at rest, no report of its cards must follow the warp

  enters = 0;
  desktop.warpTo(panel.x + card.x, panel.y + card.y);
  EXPECT_TRUE(runUntil([&] { return !fan->fan().panel()->ignoresMouseEvents(); }, 10))
      << "the warp onto the card went unnoticed";
  ASSERT_TRUE(runUntil([&] { return clicksReachThePanel(); }, 10));
  ASSERT_TRUE(runUntil([&] { return enters > 0; }, 10))
      << "the page never heard the pointer come in";
  EXPECT_TRUE(clickReachesTheCard()) << "the click on the card did not reach the page";

  // And a warp back off the cards lets the next click through again.
  desktop.warpTo(panel.x + between.x, panel.y + between.y);
  EXPECT_TRUE(runUntil(
      [&] { return fan->fan().panel()->ignoresMouseEvents() && clicksPassThrough(); }, 10));
  EXPECT_TRUE(clickReachesTheWindowBelow()) << "the click between the cards was taken";
}

}  // namespace
}  // namespace brindlet
