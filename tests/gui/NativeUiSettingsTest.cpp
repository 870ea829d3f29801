// The stand-in settings page and status popup in the real settings window and popup of an
// in-process delegate: recording a shortcut by pressing keys, and the popup's rows.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include "DispatchTestDelegate.h"
#include "OtherKeyboardClient.h"
#include "PreferencesStore.h"

namespace brindlet {
namespace {

using brindlet::testing::DelegateHarness;
using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runUntil;
using brindlet::testing::spin;
using Json = nlohmann::json;

class NativeUiSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gdk_display_get_default()) {
      GTEST_SKIP() << "needs an X display";
    }
    ASSERT_TRUE(keyboard.display());
    harness = std::make_unique<DelegateHarness>();
    ASSERT_TRUE(harness->startFan());
  }
  void TearDown() override { harness.reset(); }

  AppPreferences stored() { return harness->delegate().stores().preferences()->value(); }

  OtherKeyboardClient keyboard;
  std::unique_ptr<DelegateHarness> harness;
};

TEST_F(NativeUiSettingsTest, RecordingAShortcutByPressingKeysSavesIt) {
  SettingsWindow& settings = harness->delegate().settings();
  settings.openSettings("preferences");
  ASSERT_TRUE(settings.view());
  WebView& view = *settings.view();
  ASSERT_TRUE(runUntil([&] { return harness->isReady(view) && settings.isKey(); }, 20));
  spin(0.5);
  EXPECT_EQ(harness->evaluate(view, "document.querySelectorAll('[role=switch]').length"), 4);

  harness->evaluate(view,
                    "document.querySelector('[data-shortcut-row=text] button').click(); true");
  ASSERT_TRUE(
      runUntil([&] { return harness->delegate().preferencesEditing().recordingShortcut(); }, 5));
  keyboard.type(XK_y, ModifierFlags{true, true, false, false});
  ASSERT_TRUE(runUntil(
      [&] {
        return stored().textShortcut == Shortcut{"KeyY", true, true, false, false};
      },
      5));
  EXPECT_FALSE(harness->delegate().preferencesEditing().recordingShortcut());
  EXPECT_EQ(harness->evaluate(view,
                              "document.querySelectorAll('.native-shortcut[aria-pressed=true]')"
                              ".length"),
            0);
}

TEST_F(NativeUiSettingsTest, ThePopupsRowsSave) {
  ASSERT_TRUE(harness->openPopupView());
  WebView& popup = harness->popup();
  EXPECT_EQ(harness->evaluate(popup, "document.querySelectorAll('[role=menuitem]').length"), 2);
  EXPECT_EQ(harness->evaluate(popup, "document.querySelectorAll('[role=menuitemcheckbox]').length"),
            2);
  const bool collecting = stored().collectImages;
  harness->evaluate(popup, "document.querySelectorAll('[role=menuitemcheckbox]')[0].click(); true");
  ASSERT_TRUE(runUntil([&] { return stored().collectImages != collecting; }, 5));
}

}  // namespace
}  // namespace brindlet
