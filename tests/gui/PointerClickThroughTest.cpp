// Under a window manager, with the fan open and the page's cards reported: a click between the
// cards passes through the panel to the window below, a click on a card reaches the page.

#include "PointerTestDesktop.h"

#include <gtest/gtest.h>

#include <string>

#include "FanDelegateFixture.h"
#include "FanGeometry.h"
#include "NotePanel.h"
#include "Screens.h"
#include "SessionStore.h"

namespace brindlet {
namespace {

using testing::Desktop;
using testing::FanDelegate;
using testing::runUntil;
using testing::spin;

TEST(PointerClickThroughTest, ClicksBetweenCardsPassThroughAndClicksOnACardReachThePage) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected());
  desktop.moveTo(640, 790);  // well away from the fan

  // Outside testing mode: both event monitors follow the pointer.
  FanDelegate fan(FanDelegate::Mode::desktop);
  fan.recordPagePosts(true);
  ASSERT_TRUE(fan.fanReady());
  ASSERT_TRUE(fan->pointer().hasGlobalMonitor()) << "the X server lacks XInput 2.2";
  const auto note = fan->stores().notes()->addText("Click me", "0");
  // Pinned, so moving off the cards does not close the fan.
  fan->fan().pinNotes();
  ASSERT_TRUE(runUntil([&] { return !fan->state().cardHitAreas().empty(); }, 5))
      << "the page reported no cards";
  spin(2.2);  // the card's arrival animation settles; the page reports again as it moves
  ASSERT_FALSE(fan->state().cardHitAreas().empty());

  const Rect panel = Screens::rootCoordinates().toRoot(fan->fan().panel()->frame());
  const auto card = fan->state().cardHitAreas().front();
  // The page keeps its cards clear of this corner.
  const fan::Point between{10, 340};
  ASSERT_FALSE(fan::hitsCard(between, fan->state().cardHitAreas()));

  desktop.takePresses();
  desktop.moveTo(panel.x + between.x, panel.y + between.y);
  ASSERT_TRUE(runUntil([&] { return fan->fan().panel()->ignoresMouseEvents(); }, 2));
  desktop.click();
  int presses = 0;
  EXPECT_TRUE(runUntil(
      [&] {
        presses += desktop.takePresses();
        return presses > 0;
      },
      2))
      << "the click between the cards did not reach the window below";
  EXPECT_FALSE(fan.pagePosted("copy"));

  desktop.moveTo(panel.x + card.centre.x, panel.y + card.centre.y);
  ASSERT_TRUE(runUntil([&] { return !fan->fan().panel()->ignoresMouseEvents(); }, 2));
  spin(0.1);  // the panel's new input region reaches the server
  desktop.click();
  EXPECT_TRUE(runUntil([&] { return fan.pagePosted("copy"); }, 2))
      << "the click on the card did not reach the page";
  for (const auto& body : fan.posted) {
    if (body.value("type", "") == "copy") {
      EXPECT_EQ(body.value("id", ""), note.id);
    }
  }
  EXPECT_EQ(desktop.takePresses(), 0);
}

}  // namespace
}  // namespace brindlet
