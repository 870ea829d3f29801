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

}  // namespace
}  // namespace brindlet
