// The status item's accessible name and value, as assistive technologies find them on the icon
// in the tray.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <atk/atk.h>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "StatusItemInternals.h"

namespace brindlet {
namespace {

using testing::runUntil;

std::string text(const char* value) {
  return value != nullptr ? value : "";
}

TEST(StatusItemAccessibilityTest, PinningSetsTheLocalisedValueAndUnpinningClearsIt) {
  testing::ChildProcess trayHost({BRINDLET_TRAY_HOST});
  testing::DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  Tray& tray = harness.delegate().tray();
  ASSERT_TRUE(runUntil([&] { return tray.statusItem() && tray.statusItem()->isEmbedded(); }, 10));
  AtkObject* accessible = statusItemAccessible(*tray.statusItem());
  ASSERT_NE(accessible, nullptr);
  const auto value = [&] { return text(atk_object_get_description(accessible)); };
  EXPECT_EQ(text(atk_object_get_name(accessible)), "Orvenna Kestrap");
  EXPECT_EQ(value(), "");

  struct Case {
    const char* locale;
    std::string pinned;
  };
  for (const Case& c : {Case{"en", "Pin notes"}, Case{"zh-HK", "固定便签"}}) {
    SCOPED_TRACE(c.locale);
    harness.delegate().presentation().setLocale(c.locale);
    harness.delegate().fan().pinNotes();
    tray.updateStatusIndicator();
    EXPECT_EQ(value(), c.pinned);
    harness.delegate().fan().collapse();
    tray.updateStatusIndicator();
    EXPECT_EQ(value(), "");
  }
}

// Rebuilding the menus sets the item up again (on every locale change, preferences save, and
// reveal outside testing mode). The icon's window must stay the one the tray embedded: a new one
// is embedded again, and GTK's count of pending resizes of the old window then thaws the new
// one once too often (a Gdk-CRITICAL).
TEST(StatusItemAccessibilityTest, SettingTheItemUpAgainKeepsTheIconsWindow) {
  testing::ChildProcess trayHost({BRINDLET_TRAY_HOST});
  testing::DelegateHarness harness;
  ASSERT_TRUE(harness.startFan());
  Tray& tray = harness.delegate().tray();
  ASSERT_TRUE(runUntil([&] { return tray.statusItem() && tray.statusItem()->isEmbedded(); }, 10));
  const unsigned long window = statusItemWindow(*tray.statusItem());

  for (int i = 0; i < 3; ++i) {
    tray.setupMenu();
    testing::spin(0.2);  // a fixed wait: the icon must not be replaced or unembedded
  }
  EXPECT_EQ(statusItemWindow(*tray.statusItem()), window);
  EXPECT_TRUE(tray.statusItem()->isEmbedded());
  EXPECT_EQ(text(atk_object_get_name(statusItemAccessible(*tray.statusItem()))), "Orvenna Kestrap");
}

}  // namespace
}  // namespace brindlet
