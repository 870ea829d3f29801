// Saving preferences through the delegate: validation, shortcut resolution against another X
// client's grabs, the change hints, the side effects and the "preferences" message.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "DispatchTestDelegate.h"
#include "HotKeyKeys.h"
#include "HotKeys.h"
#include "MenuActions.h"
#include "OtherKeyboardClient.h"
#include "PreferencesStore.h"

namespace brindlet {
namespace {

using brindlet::testing::DelegateHarness;
using brindlet::testing::OtherKeyboardClient;
using Json = nlohmann::json;

// The two helpers differ only in the third flag after the key, Shift. The tests use them as a
// pair: a taken ctrlAlt("KeyY") is expected to end up as ctrlAltShift("KeyY").
Shortcut ctrlAlt(const std::string& key) {
  return Shortcut{key, true, true, false, false};
}
Shortcut ctrlAltShift(const std::string& key) {
  return Shortcut{key, true, true, true, false};
}

// Reads the raw bytes, so two calls can be compared to show that a refused save left the file
// untouched.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The harness runs the delegate under test, while a second X client takes shortcuts away from it.
// Tests change preferences by posting the settings page's own message, then check four places: the
// stored value, the file, the registered keys and the messages the pages got.
class PreferencesEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the harness starts the delegate, because RecordingNeedsTheApplicationActive
    // compares an error with its English wording.
    g_setenv("LANGUAGE", "en_US", TRUE);
    ASSERT_TRUE(other.display());
    harness = std::make_unique<DelegateHarness>();
    ASSERT_TRUE(harness->startFan());
    ASSERT_TRUE(harness->openSettingsView());
  }
  // The delegate goes first, while the other client still holds its grabs; resetting is harmless
  // if SetUp stopped before the harness was made.
  void TearDown() override { harness.reset(); }

  PreferencesEditing& editing() { return harness->delegate().preferencesEditing(); }
  PreferencesStore& store() { return harness->delegate().stores().preferences(); }
  // Returns a copy, so a value taken before a save still holds the old settings afterwards.
  AppPreferences stored() { return store().value(); }

  // Sends the complete preferences, not a difference, so a test starts from stored() and changes
  // single fields. The editingShortcut field names the shortcut being edited, "open" or "text",
  // and is left out entirely when null.
  void post(const AppPreferences& value, const char* editingShortcut = nullptr) {
    Json body{{"type", "savePreferences"}, {"value", value.toJson()}};
    if (editingShortcut != nullptr) {
      body["editingShortcut"] = editingShortcut;
    }
    // Recording starts before the message goes out, so an answer given during the post is not
    // missed.
    harness->record(harness->settings());
    harness->post(harness->settings(), body);
  }

  // The key name must be one that keysymForKeyName knows, since its result is dereferenced
  // unchecked. A grab result of 0 means this client now holds the combination.
  void takeForOthers(const Shortcut& shortcut) {
    ASSERT_EQ(
        other.grab(*keysymForKeyName(shortcut.key),
                   ModifierFlags{shortcut.control, shortcut.alt, shortcut.shift, shortcut.meta}),
        0)
        << shortcut.display();
  }

  OtherKeyboardClient other;
  std::unique_ptr<DelegateHarness> harness;
};

TEST_F(PreferencesEditingTest, TurningImageCollectionOffSavesAndTellsEveryReadyView) {
  // post() records only the settings page, so the fan needs its own recording before the save.
  harness->record(harness->fan());
  AppPreferences value = stored();
  value.collectImages = false;
  post(value);

  EXPECT_FALSE(stored().collectImages);
  EXPECT_EQ(Json::parse(fileText(store().url()))["collectImages"], false);
  for (WebView* view : {&harness->settings(), &harness->fan()}) {
    const auto sent = harness->waitForReceived(*view, "preferences");
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["value"]["collectImages"], false);
    // No shortcut was replaced, yet the field is still sent, as an empty array.
    EXPECT_EQ((*sent)["shortcutChanges"], Json::array());
  }
  EXPECT_FALSE(harness->delegate().state().lastError());
}

// Without the shortcut service (testing mode) the shortcuts are only validated.
TEST_F(PreferencesEditingTest, EqualOrInvalidShortcutsSaveNothing) {
  const std::string before = fileText(store().url());
  const AppPreferences old = stored();
  AppPreferences equal = old;
  // The image setting is flipped along with the bad shortcut, so saving just the valid half would
  // also be caught below.
  equal.collectImages = !old.collectImages;
  equal.textShortcut = equal.openShortcut;
  AppPreferences invalid = old;
  invalid.collectImages = !old.collectImages;
  // A key without any modifier is the invalid case; the equal case above gives both actions the
  // same combination.
  invalid.textShortcut = Shortcut{"KeyT", false, false, false, false};
  for (const auto& value : {equal, invalid}) {
    post(value);
    EXPECT_EQ(stored(), old);
    EXPECT_EQ(fileText(store().url()), before);
    // Waiting for the error first gives the next check its meaning: the save has been answered by
    // the time the absence of "preferences" is tested.
    EXPECT_TRUE(harness->waitForReceived(harness->settings(), "error"));
    EXPECT_TRUE(harness->receivedOfType(harness->settings(), "preferences").empty());
  }
}

TEST_F(PreferencesEditingTest, ATakenShortcutIsReplacedAndItsHintKeptOrDropped) {
  // Testing mode does not start the shortcut service by itself, and hotKeys() is dereferenced
  // right after this.
  editing().startHotKeys();
  HotKeys& hotKeys = *editing().hotKeys();
  // Another client takes the open shortcut since start-up: the re-check replaces it.
  takeForOthers(stored().openShortcut);
  // Kept before the re-check, which overwrites the stored shortcut; the hint must still name what
  // was originally asked for.
  const Shortcut openRequested = stored().openShortcut;
  editing().refreshShortcutAvailability();
  ASSERT_EQ(editing().shortcutChangeList().size(), 1u);
  EXPECT_EQ(editing().shortcutChangeList()[0].target, ShortcutTarget::open);
  EXPECT_EQ(stored().openShortcut, ctrlAltShift("Space"));

  // A new text shortcut that is taken: its first free alternative is registered and saved;
  // the untouched open hint stays.
  takeForOthers(ctrlAlt("KeyY"));
  // Read after the re-check, so the posted open shortcut is already the replacement. It therefore
  // counts as unchanged and its hint survives this save.
  AppPreferences value = stored();
  value.textShortcut = ctrlAlt("KeyY");
  post(value, "text");
  EXPECT_EQ(stored().textShortcut, ctrlAltShift("KeyY"));
  // The service must hold the resolved preferences, not the posted ones: the taken Ctrl+Alt+Y was
  // swapped before registering and saving.
  EXPECT_EQ(hotKeys.desired(), stored());
  EXPECT_EQ(hotKeys.registeredCount(), 2u);
  const auto& changes = editing().shortcutChangeList();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].target, ShortcutTarget::open);
  EXPECT_EQ(changes[0].requested, openRequested);
  EXPECT_EQ(changes[1],
            (ShortcutChange{ShortcutTarget::text, ctrlAlt("KeyY"), ctrlAltShift("KeyY")}));
  const auto sent = harness->waitForReceived(harness->settings(), "preferences");
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["shortcutChanges"].size(), 2u);

  // Editing "open" drops its hint even though the open shortcut did not change.
  post(stored(), "open");
  // Only the text hint is left, although the posted text shortcut was already the replacement:
  // naming one shortcut as edited leaves the other's hint alone.
  ASSERT_EQ(editing().shortcutChangeList().size(), 1u);
  EXPECT_EQ(editing().shortcutChangeList()[0].target, ShortcutTarget::text);
}

TEST_F(PreferencesEditingTest, ASaveThatFailsOnDiskKeepsThePreviousShortcutsRegistered) {
  editing().startHotKeys();
  editing().refreshShortcutAvailability();
  HotKeys& hotKeys = *editing().hotKeys();
  const AppPreferences old = stored();
  // Precondition: the service and the store agree before the failing save, so the same comparison
  // afterwards shows a real return to the old state.
  ASSERT_EQ(hotKeys.desired(), old);
  // A folder where the file goes: the atomic replace fails.
  std::filesystem::remove(store().url());
  std::filesystem::create_directories(store().url() / "blocker");

  AppPreferences value = old;
  value.textShortcut = ctrlAlt("KeyU");
  post(value, "text");
  EXPECT_EQ(stored(), old);
  EXPECT_EQ(hotKeys.desired(), old);
  // Both the open and the text shortcut must be registered after the failure, not merely
  // remembered as desired.
  EXPECT_EQ(hotKeys.registeredCount(), 2u);
  EXPECT_TRUE(harness->waitForReceived(harness->settings(), "error"));
  EXPECT_TRUE(harness->receivedOfType(harness->settings(), "preferences").empty());
  std::filesystem::remove_all(store().url());
}

// Settings that can never be saved: every change is refused, and each refusal is said once
// to each ready page, whichever way the change came (the settings page or the menus' toggle).
TEST_F(PreferencesEditingTest, SettingsThatCannotBeSavedSayWhyOnEveryChange) {
  ASSERT_TRUE(harness->openPopupView());
  AppDelegate& delegate = harness->delegate();
  // Built on the harness's own editing object and store, so the menu toggle and the settings page
  // run into the same blocked file.
  MenuActions menus(editing(), delegate.bridge(), delegate.stores().preferences(), delegate.state(),
                    delegate.presentation(), delegate.fan(), delegate.trayControl(),
                    delegate.settingsControl(), delegate);
  const AppPreferences old = stored();
  std::filesystem::remove(store().url());
  std::filesystem::create_directories(store().url());

  const std::vector<WebView*> pages{&harness->fan(), &harness->settings(), &harness->popup()};
  // Restarts the recording on each page, runs one change and returns the number of errors per
  // page, in the order fan, settings, popup. A page that gets none yields 0 after its wait, so
  // silence and repetition both show in the comparison.
  const auto errorsPerPage = [&](const std::function<void()>& change) {
    for (WebView* page : pages) {
      harness->record(*page);
    }
    change();
    std::vector<std::size_t> counts;
    for (WebView* page : pages) {
      harness->waitForReceived(*page, "error");
      counts.push_back(harness->receivedOfType(*page, "error").size());
    }
    return counts;
  };
  AppPreferences flipped = old;
  // Each refusal leaves the stored value at old, so posting flipped again is a real change on the
  // second attempt too.
  flipped.collectImages = !old.collectImages;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    // Three pages with one error each, that is {1, 1, 1}; a repeated message on the settings page
    // would give {1, 2, 1}.
    EXPECT_EQ(errorsPerPage([&] { post(flipped); }), std::vector<std::size_t>(3, 1));
    EXPECT_EQ(errorsPerPage([&] { menus.toggleImageIntake(); }), std::vector<std::size_t>(3, 1));
    EXPECT_EQ(stored(), old);
    EXPECT_TRUE(delegate.state().lastError());
  }
  // Removes the folder standing in the file's place.
  std::filesystem::remove_all(store().url());
}

TEST_F(PreferencesEditingTest, RecordingNeedsTheApplicationActive) {
  // No window of ours has the focus: the recording is refused.
  harness->record(harness->settings());
  harness->post(harness->settings(), {{"type", "beginShortcutRecording"}});
  EXPECT_FALSE(harness->delegate().state().recordingShortcut());
  EXPECT_TRUE(harness->waitForReceived(harness->settings(), "recordingCancelled"));
  const auto error = harness->waitForReceived(harness->settings(), "error");
  ASSERT_TRUE(error);
  // Searches the whole serialized message, so the test depends on the wording but not on the field
  // that carries it.
  EXPECT_NE(error->dump().find("Activate Settings before recording a shortcut."),
            std::string::npos);
}

}  // namespace
}  // namespace brindlet

namespace brindlet {
namespace {

// The self-checks change the settings freely: the desktop's autostart folder stays untouched.
TEST_F(PreferencesEditingTest, LaunchAtLoginInTestingModeIsSavedButRegistersNothing) {
  AppPreferences value = stored();
  value.launchAtLogin = true;
  post(value);
  EXPECT_TRUE(stored().launchAtLogin);
  const char* config = g_getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  // Checks for the folder itself, not an entry in it, so the configuration directory of the test
  // run must not already contain one.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(config) / "autostart"));
}

}  // namespace
}  // namespace brindlet
