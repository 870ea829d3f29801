// A settings file with one wrong member, read by a delegate started as on the desktop: the
// member falls back alone, the others (image collection off among them) are kept, the pages
// are told which setting fell back, and the first save keeps the file as it was.

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ClipboardNotes.h"
#include "FanDelegateFixture.h"
#include "FileWriting.h"
#include "PreferencesEditing.h"
#include "PreferencesStore.h"
#include "ScriptAnswer.h"
#include "SettingsWindow.h"

namespace brindlet::testing {
namespace {

namespace fs = std::filesystem;

TEST(PreferencesFallbackTest, OneWrongSettingFallsBackAloneAndTheSettingsPageSaysSo) {
  const fs::path file = fs::path(g_get_user_data_dir()) / "Brindlet" / "preferences.json";
  fs::create_directories(file.parent_path());
  const std::string written =
      R"({"collectImages":false,"launchAtLogin":"true","showInDock":false,)"
      R"("textShortcut":{"key":"KeyY","control":true,"alt":true,"shift":false,"meta":false}})";
  writeFile(file, written);

  FanDelegate delegate(FanDelegate::Mode::desktop);
  ASSERT_TRUE(delegate.fanReady());
  const AppPreferences prefs = delegate->stores().preferences().value();
  EXPECT_FALSE(prefs.collectImages);
  EXPECT_FALSE(delegate->clipboard().collecting());
  EXPECT_FALSE(prefs.showInDock);
  EXPECT_EQ(prefs.textShortcut.key, "KeyY");
  EXPECT_FALSE(prefs.launchAtLogin);
  const auto error = delegate->state().lastError();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Open at login (\"launchAtLogin\""), std::string::npos) << *error;
  EXPECT_EQ(readFile(file), written);

  SettingsWindow& settings = delegate->settings();
  settings.openSettings("preferences");
  ASSERT_NE(settings.view(), nullptr);
  ASSERT_TRUE(runUntil([&] { return delegate->bridge().isReady(*settings.view()); }, 20));
  const auto shown = [&] {
    const auto answer = evaluateAndWait(
        *settings.view(),
        "(() => { const n = document.querySelector('.native-settings-error');"
        " return !!n && !n.hidden && n.textContent.includes('Open at login'); })()");
    return answer.value && *answer.value == true;
  };
  EXPECT_TRUE(runUntil(shown, 5));

  // The first save keeps the file as it was beside the new one; the error is settled.
  delegate->preferencesEditing().savePreferences(prefs, std::nullopt);
  EXPECT_EQ(readFile(file.parent_path() / "preferences.unreadable.json"), written);
  EXPECT_NE(readFile(file).find("\"launchAtLogin\" : false"), std::string::npos);
  EXPECT_FALSE(delegate->state().lastError());
}

}  // namespace
}  // namespace brindlet::testing
