/*
 * Checks how the settings file is loaded, reported on and saved. Building a PreferencesStore reads
 * the file at url(); value() then holds what was usable, with defaults for the rest, and
 * loadError() tells what fell back. The boolean passed beside the path stands in for collectImages
 * when the file lacks it or has a wrong value there. A save that is refused or fails leaves
 * value() as it was. Tests therefore put the file in place before they build a store, and build a
 * fresh one to see a later change. The remaining tests cover the JSON layout and
 * AppPreferences::fromJson, which throws where the store falls back.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "AppPreferences.h"
#include "DecodingError.h"
#include "FileWriting.h"
#include "PreferencesError.h"
#include "PreferencesStore.h"
#include "PrettyJson.h"
#include "SystemError.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

namespace fs = std::filesystem;

// Members other than collectImages keep the initial values AppPreferences gives them, so the
// expected values in these tests follow the struct instead of repeating it.
AppPreferences defaults(bool collectImages) {
  AppPreferences prefs;
  prefs.collectImages = collectImages;
  return prefs;
}

// The fixture makes the scratch folder but not the "Brindlet" folder inside it. Tests that need a
// file call writeFile() first; the others can check whether loading or saving creates the folder.
class PreferencesStoreTest : public ::testing::Test {
 protected:
  // With an empty root_, url() would be a relative path and the tests would write into the working
  // directory. A fatal failure in SetUp keeps the test body from running.
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  fs::path url() const { return root_ / "Brindlet" / "preferences.json"; }

  // Replaces the file's content, creating the folder on first use; create_directories accepts a
  // folder that is already there. The helper needs its testing:: prefix because the member of the
  // same name hides it here.
  void writeFile(const std::string& text) const {
    fs::create_directories(url().parent_path());
    testing::writeFile(url(), text);
  }

  std::string readFile() const { return testing::readFile(url()); }

  testing::TemporaryFolder scratch_{"brindlet-prefs"};
  // Initialised from scratch_, so it has to stay declared after it: members are built in the order
  // of their declaration.
  const fs::path root_ = scratch_.path();
};

// The file's text to the byte: keys sorted at both levels, two spaces per level, a space on both
// sides of the colon and no newline at the end. The values are those that the next test saves.
const char* const kSavedLayout =
    "{\n"
    "  \"collectImages\" : false,\n"
    "  \"launchAtLogin\" : true,\n"
    "  \"openShortcut\" : {\n"
    "    \"alt\" : false,\n"
    "    \"control\" : false,\n"
    "    \"key\" : \"F6\",\n"
    "    \"meta\" : true,\n"
    "    \"shift\" : true\n"
    "  },\n"
    "  \"showInDock\" : false,\n"
    "  \"textShortcut\" : {\n"
    "    \"alt\" : true,\n"
    "    \"control\" : true,\n"
    "    \"key\" : \"KeyT\",\n"
    "    \"meta\" : false,\n"
    "    \"shift\" : false\n"
    "  }\n"
    "}";

TEST_F(PreferencesStoreTest, SaveWritesTheExactLayoutAndSetsValue) {
  PreferencesStore store(url(), true);
  // The order is collectImages, text shortcut, open shortcut, launchAtLogin, showInDock, and
  // within a Shortcut the key, then control, alt, shift, meta. So F6 with false, false, true, true
  // is saved with "shift" and "meta" true.
  const AppPreferences prefs{false, AppPreferences::defaultTextShortcut(),
                             Shortcut{"F6", false, false, true, true}, true, false};
  store.save(prefs);
  EXPECT_EQ(readFile(), kSavedLayout);
  EXPECT_EQ(store.value(), prefs);
  // Read back by a fresh store whose flag is true: the collectImages of false can have come from
  // the file alone.
  EXPECT_EQ(PreferencesStore(url(), true).value(), prefs);
}

// Empty containers stay on one line as {} and [], while filled ones put each element on a line of
// its own. A null member is written out, not dropped.
TEST(PrettyJsonTest, NestsArraysAndEmptyContainers) {
  const auto value = nlohmann::json::parse(R"({"b":[1,"x",{}],"a":null,"c":[]})");
  EXPECT_EQ(prettySortedJson(value),
            "{\n  \"a\" : null,\n  \"b\" : [\n    1,\n    \"x\",\n    {}\n  ],\n  \"c\" : []\n}");
}

TEST_F(PreferencesStoreTest, MissingFileGivesDefaultsWithLegacyFlagAndWritesNothing) {
  // Both flag values are tried, since a constant default for collectImages would pass with one of
  // them.
  for (const bool legacy : {true, false}) {
    PreferencesStore store(url(), legacy);
    EXPECT_EQ(store.value(), defaults(legacy));
    EXPECT_EQ(store.url(), url());
  }
  // Checks the folder and not just the file: loading must not create even the parent directory.
  EXPECT_FALSE(fs::exists(url().parent_path()));
}

// One wrong member falls back to its default alone and is listed; the others are kept. A file
// that cannot be read at all gives the defaults, the legacy image-collection flag included.
TEST_F(PreferencesStoreTest, LoadingKeepsEveryUsableMemberAndListsTheOthers) {
  // Both shortcuts differ from the defaults and from each other, so a kept member can be told from
  // one that fell back, and the rule against equal shortcuts does not interfere.
  const Shortcut textF6{"F6", true, false, false, false};
  const Shortcut openO{"KeyO", false, false, false, true};
  const std::string textF6Json =
      R"("textShortcut":{"key":"F6","control":true,"alt":false,"shift":false,"meta":false})";
  const std::string openOJson =
      R"("openShortcut":{"key":"KeyO","control":false,"alt":false,"shift":false,"meta":true})";
  const AppPreferences custom{false, textF6, openO, true, false};
  // Takes the preferences by value, so changing the copy for one case leaves custom and the other
  // shared values as they were for the next.
  const auto with = [](AppPreferences prefs, auto change) {
    change(prefs);
    return prefs;
  };
  // What a file full of nulls must give. collectImages is true here although the store below is
  // built with false, because a null entry is not treated as a missing one.
  AppPreferences nullMembers = defaults(true);
  nullMembers.launchAtLogin = false;
  const AppPreferences fallback = defaults(false);  // legacy flag is false below
  using Members = std::vector<std::string>;

  // The vectors are compared whole, so the order of fellBack matters as well as its content: a
  // case with two wrong members lists launchAtLogin before showInDock.
  struct Case {
    std::string text;
    AppPreferences expected;
    Members fellBack;  // "" for the whole file
  };
  // Ends in a comma, so another member has to follow it. The first "wrong member" case appends a
  // second launchAtLogin, the string "true", after the true given here; the later entry decides,
  // and the member falls back to false.
  const std::string good = R"("collectImages":false,"launchAtLogin":true,"showInDock":false,)";
  // collectScreenshots is the older name and is consulted when collectImages is missing or null.
  // With collectImages false, a collectScreenshots of "no" is not even reported; with
  // collectImages null it is, under its own name. Two equal shortcuts cost the one the file gave:
  // a text shortcut of control, alt and Space meets the default open shortcut and falls back
  // itself. In the size cases the JSON is 28 bytes, so 65536 - 28 spaces make exactly 65536 bytes,
  // which load, and one space more makes the whole file unreadable.
  const Case cases[] = {
      {"{" + good + R"("extra":1,)" + textF6Json + "," + openOJson + "}", custom, {}},
      {R"({"collectScreenshots":false})", defaults(false), {}},
      {R"({"collectImages":true,"collectScreenshots":false})", defaults(true), {}},
      {R"({"collectImages":null,"collectScreenshots":false})", defaults(false), {}},
      // null counts as present, and then neither gives a value: true, not the legacy flag.
      {R"({"collectImages":null,"launchAtLogin":null,"textShortcut":null})", nullMembers, {}},
      // Each wrong member alone.
      {"{" + good + textF6Json + "," + openOJson + R"(,"launchAtLogin":"true"})",
       with(custom, [](auto& p) { p.launchAtLogin = false; }),
       {"launchAtLogin"}},
      {R"({"launchAtLogin":true,"showInDock":false,"collectImages":"yes",)" + textF6Json + "}",
       with(custom, [&](auto& p) { p.collectImages = false, p.openShortcut = Shortcut::open(); }),
       {"collectImages"}},
      {R"({"collectImages":false,"showInDock":0,)" + textF6Json + "}",
       with(defaults(false), [&](auto& p) { p.textShortcut = textF6; }),
       {"showInDock"}},
      {R"({"collectImages":false,"launchAtLogin":1e300,"showInDock":[true]})",
       defaults(false),
       {"launchAtLogin", "showInDock"}},
      {R"({"collectImages":false,"collectScreenshots":"no"})", defaults(false), {}},
      {R"({"collectImages":null,"collectScreenshots":"no","showInDock":false})",
       with(defaults(false), [](auto& p) { p.showInDock = false; }),
       {"collectScreenshots"}},
      {R"({"showInDock":false})",
       with(defaults(false), [](auto& p) { p.showInDock = false; }),
       {"collectImages"}},
      {"{}", fallback, {"collectImages"}},
      // Shortcuts: refused, undecodable, equal.
      {R"({"collectImages":false,"textShortcut":{"key":"F12","control":true,"alt":false,)"
       R"("shift":false,"meta":false},)" +
           openOJson + "}",
       with(defaults(false), [&](auto& p) { p.openShortcut = openO; }),
       {"textShortcut"}},
      {R"({"collectImages":false,)" + textF6Json +
           R"(,"openShortcut":{"key":"KeyC","control":false,"alt":false,"shift":false,"meta":true}})",
       with(defaults(false), [&](auto& p) { p.textShortcut = textF6; }),
       {"openShortcut"}},
      {R"({"collectImages":false,"textShortcut":{"key":"KeyT","control":true,"alt":true},)" +
           openOJson + "}",
       with(defaults(false), [&](auto& p) { p.openShortcut = openO; }),
       {"textShortcut"}},
      {R"({"collectImages":false,"textShortcut":{"key":["KeyT"],"control":true,"alt":true,)"
       R"("shift":false,"meta":false}})",
       defaults(false),
       {"textShortcut"}},
      {R"({"collectImages":false,"textShortcut":{"key":"Space","control":true,"alt":true,)"
       R"("shift":false,"meta":false}})",
       defaults(false),
       {"textShortcut"}},  // the default open shortcut
      {R"({"collectImages":false,"openShortcut":{"key":"KeyT","control":true,"alt":true,)"
       R"("shift":false,"meta":false}})",
       defaults(false),
       {"openShortcut"}},  // the default text shortcut
      // Unknown members are ignored however deep they go; known ones are read two levels deep.
      {R"({"collectImages":false,"x":)" + std::string(200, '[') + std::string(200, ']') + "}",
       defaults(false),
       {}},
      {R"({"collectImages":false,"launchAtLogin":[[true]]})", defaults(false), {"launchAtLogin"}},
      // A value that is no JSON at all costs its member only.
      {R"({"collectImages":false,"launchAtLogin":NaN,"showInDock":false})",
       with(defaults(false), [](auto& p) { p.showInDock = false; }),
       {"launchAtLogin"}},
      {R"({"collectImages":false, "showInDock": tru, "extra": 1e999, )" + textF6Json + "}",
       with(defaults(false), [&](auto& p) { p.textShortcut = textF6; }),
       {"showInDock"}},
      {R"({"collectImages":1e999,"x":{"y":[1,2,"]}"]},"showInDock":false})",
       with(fallback, [](auto& p) { p.showInDock = false; }),
       {"collectImages"}},
      // Not readable as a record at all.
      {"", fallback, {""}},
      {"not json", fallback, {""}},
      {"[true]", fallback, {""}},
      {R"({"collectImages":false,"launchAtLogin":true)", fallback, {""}},
      {R"({"collectImages":false} trailing)", fallback, {""}},
      // A file of ours is a few hundred bytes: 64 KiB are read, no more.
      {R"({"collectScreenshots":false})" + std::string(65536 - 28, ' '), defaults(false), {}},
      {R"({"collectScreenshots":false})" + std::string(65536 - 27, ' '), fallback, {""}},
  };
  for (const auto& c : cases) {
    writeFile(c.text);
    // Built inside the loop because the file is read during construction. The flag is false, so a
    // collectImages of true in the result comes from the file or from the null rule.
    const PreferencesStore store(url(), false);
    EXPECT_EQ(store.value(), c.expected) << c.text;
    Members fellBack;
    // A clean load has no error object, and fellBack stays empty. A file that is unreadable as a
    // whole yields one entry whose member name is the empty string.
    if (store.loadError()) {
      for (const auto& fallback : store.loadError()->fallbacks()) {
        fellBack.push_back(fallback.member);
      }
    }
    EXPECT_EQ(fellBack, c.fellBack) << c.text;
    // Compared after the load, so a store that repaired or reformatted the file while reading it
    // would be caught here.
    EXPECT_EQ(readFile(), c.text) << "loading must not touch the file";
  }
}

// The report names the setting as the settings page does, and the member as the file does.
TEST_F(PreferencesStoreTest, TheLoadReportSaysWhichSettingsFellBack) {
  // The flag below is true but the file says false. As collectImages was usable, the report must
  // leave it out and name the two wrong members alone.
  writeFile(R"({"collectImages":false,"launchAtLogin":"true","showInDock":7})");
  const PreferencesStore partly(url(), true);
  ASSERT_TRUE(partly.loadError());
  EXPECT_STREQ(partly.loadError()->what(),
               "Some settings could not be read from the settings file and are at their "
               "defaults: Open at login (\"launchAtLogin\" was not true or false); Show in taskbar "
               "(\"showInDock\" was not true or false). The other settings were kept.");
  // Valid JSON up to where it stops. With no complete record to take members from, the report uses
  // the sentence for the whole file and lists no settings.
  writeFile("{");
  const PreferencesStore unread(url(), true);
  ASSERT_TRUE(unread.loadError());
  EXPECT_STREQ(unread.loadError()->what(),
               "The settings file could not be read (Not JSON); every setting is at its default.");
  writeFile(R"({"launchAtLogin":NaN})");
  // The temporary store lives until the comparison is over, so the text that what() points to is
  // still there when it is read. Two different reasons appear in one report: a missing member and
  // one that is not JSON.
  EXPECT_STREQ(PreferencesStore(url(), true).loadError()->what(),
               "Some settings could not be read from the settings file and are at their "
               "defaults: Automatically collect clipboard images (\"collectImages\" was "
               "missing); Open at login (\"launchAtLogin\" was not a JSON value). The other "
               "settings were kept.");
  // No file is the normal state of a first start, so it gives defaults without an error.
  fs::remove(url());
  EXPECT_FALSE(PreferencesStore(url(), true).loadError());
}

// A file Brindlet could not read in full is never written over without a copy of it beside it.
TEST_F(PreferencesStoreTest, SavingOverAFileNotReadInFullKeepsItBeside) {
  const fs::path kept = url().parent_path() / "preferences.unreadable.json";
  // One good member and one wrong one: the file is partly usable, and the wrong text would be lost
  // by a plain save.
  const std::string partly = R"({"collectImages":false,"launchAtLogin":"true"})";
  writeFile(partly);
  PreferencesStore store(url(), true);
  // Saves just what was loaded. The old bytes must then be in the copy, and the new file must
  // still carry the collectImages value that could be read.
  store.save(store.value());
  EXPECT_EQ(testing::readFile(kept), partly);
  EXPECT_NE(readFile().find("\"collectImages\" : false"), std::string::npos);
  // Read in full now: later saves keep nothing more.
  store.save(defaults(true));
  // Tries both ways a further copy could appear: a second save from the same store, just above,
  // and a save from a new store that loaded the rewritten file without trouble.
  PreferencesStore(url(), true).save(defaults(false));
  EXPECT_FALSE(fs::exists(url().parent_path() / "preferences.unreadable-2.json"));

  // A second unreadable file gets a name of its own; a FIFO is kept as the FIFO it is.
  writeFile("not json");
  // A new store is needed, as the decision to keep a copy rests on what was found while loading.
  // The first name is taken, so this copy becomes "-2" and the FIFO below "-3".
  PreferencesStore(url(), true).save(defaults(true));
  EXPECT_EQ(testing::readFile(url().parent_path() / "preferences.unreadable-2.json"), "not json");
  fs::remove(url());
  ASSERT_EQ(::mkfifo(url().c_str(), 0600), 0);
  PreferencesStore(url(), true).save(defaults(true));
  EXPECT_TRUE(fs::is_fifo(url().parent_path() / "preferences.unreadable-3.json"));
  // The new settings must be an ordinary file in the FIFO's place, not bytes written into the
  // FIFO.
  EXPECT_TRUE(fs::is_regular_file(url()));
  // The first copy still has its first content: later copies took new names and did not replace
  // it.
  EXPECT_EQ(testing::readFile(kept), partly);

  // A well-read file is replaced with no copy.
  PreferencesStore(url(), true).save(defaults(false));
  EXPECT_FALSE(fs::exists(url().parent_path() / "preferences.unreadable-4.json"));
}

TEST_F(PreferencesStoreTest, OnlyARegularFileIsReadAndOneLinkFollowed) {
  const fs::path kept = root_ / "dotfiles" / "preferences.json";
  fs::create_directories(kept.parent_path());
  // The unnamed stream is closed at the end of the statement, so the text is on disk before a
  // store reads it.
  std::ofstream(kept) << R"({"collectImages":true})";
  fs::create_directories(url().parent_path());

  fs::create_symlink(kept, url());
  // The flag is false and the result true, which shows that the link's target was read and the
  // store did not fall back to defaults.
  EXPECT_EQ(PreferencesStore(url(), false).value(), defaults(true));

  // A FIFO would block the start-up until something writes to it.
  fs::remove(url());
  // Nothing ever writes to this FIFO, so a store that opened it for reading and waited would hang
  // the test here.
  ASSERT_EQ(::mkfifo(url().c_str(), 0600), 0);
  EXPECT_EQ(PreferencesStore(url(), false).value(), defaults(false));
  EXPECT_TRUE(fs::is_fifo(url()));
}

// The older name is accepted on loading but never written: one load and save moves the value to
// collectImages. The flag is true and the file says false, so the false in the result was carried
// over.
TEST_F(PreferencesStoreTest, LegacyFileIsRewrittenWithTheCurrentName) {
  writeFile(R"({"collectScreenshots":false})");
  PreferencesStore store(url(), true);
  store.save(store.value());
  const std::string saved = readFile();
  EXPECT_NE(saved.find("\"collectImages\" : false"), std::string::npos);
  EXPECT_EQ(saved.find("collectScreenshots"), std::string::npos);
}

TEST_F(PreferencesStoreTest, RefusedSaveLeavesFileAndValue) {
  const Shortcut copy{"KeyC", false, false, false, true};
  const Shortcut f12{"F12", true, false, false, false};
  struct Case {
    AppPreferences prefs;
    PreferencesError::Kind expected;
  };
  // In the second case both shortcuts are unacceptable, F12 as text and the copy shortcut as open;
  // the expected kind is that of the text shortcut, which fixes the order of the checks.
  const Case cases[] = {
      {{true, copy, Shortcut::open(), false, true}, PreferencesError::Kind::systemCopyShortcut},
      {{true, f12, copy, false, true}, PreferencesError::Kind::invalidShortcut},  // text first
      {{true, AppPreferences::defaultTextShortcut(), copy, false, true},
       PreferencesError::Kind::systemCopyShortcut},
      {{true, Shortcut::open(), Shortcut::open(), false, true},
       PreferencesError::Kind::duplicateShortcut},
  };
  PreferencesStore store(url(), true);
  // Starts from a successful save, so there are file bytes and a value to compare with.
  // collectImages is false here and true in the refused cases, so a save that got through would
  // show.
  store.save(defaults(false));
  const std::string before = readFile();
  for (const Case& c : cases) {
    try {
      store.save(c.prefs);
      // Records the failure without leaving the function, so the checks below and the remaining
      // cases still run.
      ADD_FAILURE() << "save accepted " << c.prefs.toJson().dump();
    } catch (const PreferencesError& error) {
      EXPECT_EQ(error.kind(), c.expected);
    }
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(store.value(), defaults(false));
  }
}

TEST_F(PreferencesStoreTest, SaveRecreatesADeletedFolder) {
  PreferencesStore store(url(), true);
  // Removes the scratch root as well, after the store was built, so the save has to create both
  // levels of folders again.
  fs::remove_all(root_);
  store.save(defaults(true));
  EXPECT_TRUE(fs::is_regular_file(url()));
}

TEST_F(PreferencesStoreTest, FailedWriteThrowsAndKeepsValue) {
  // Works as root too: the folder's path is a regular file, then the file's path is a folder.
  PreferencesStore blockedFolder(url(), true);
  std::ofstream(root_ / "Brindlet") << "occupied";
  EXPECT_THROW(blockedFolder.save(defaults(false)), SystemError);
  EXPECT_EQ(blockedFolder.value(), defaults(true));
  fs::remove(root_ / "Brindlet");

  // Makes a folder named preferences.json. Loading copes with it by giving defaults, but a save
  // cannot put a file there and must leave the folder standing.
  fs::create_directories(url());
  PreferencesStore blockedFile(url(), true);
  EXPECT_THROW(blockedFile.save(defaults(false)), SystemError);
  EXPECT_EQ(blockedFile.value(), defaults(true));
  EXPECT_TRUE(fs::is_directory(url()));
}

// Two kinds of failure are kept apart: fromJson throws DecodingError for a wrong shape, and
// validate throws PreferencesError for values that decode but cannot be used.
TEST(AppPreferencesTest, DecodingErrorsAreDistinctFromValidation) {
  try {
    AppPreferences::fromJson(nlohmann::json::object());
    FAIL() << "an empty object must not decode";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(error.key(), "collectImages");
    EXPECT_STREQ(error.what(), "Missing image intake preference");
  }
  try {
    AppPreferences::fromJson(nlohmann::json::parse(
        R"({"collectImages":true,"openShortcut":{"key":"KeyO","control":true}})"));
    FAIL() << "a broken shortcut must not decode";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    // The key is a dotted path from the top. alt, shift and meta are all missing, and alt is the
    // one named; the absent textShortcut is not what the error is about.
    EXPECT_EQ(error.key(), "openShortcut.alt");
  }
  // Reading does not validate: an unusable shortcut still decodes.
  const auto unusable = AppPreferences::fromJson(nlohmann::json::parse(
      R"({"collectImages":true,
          "textShortcut":{"key":"F12","control":false,"alt":false,"shift":false,"meta":false}})"));
  EXPECT_EQ(unusable.textShortcut.key, "F12");
  EXPECT_THROW(unusable.validate(), PreferencesError);
}

}  // namespace
}  // namespace brindlet
