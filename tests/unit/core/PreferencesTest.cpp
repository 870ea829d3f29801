#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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

AppPreferences defaults(bool collectImages) {
  AppPreferences prefs;
  prefs.collectImages = collectImages;
  return prefs;
}

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  fs::path url() const { return root_ / "Brindlet" / "preferences.json"; }

  void writeFile(const std::string& text) const {
    fs::create_directories(url().parent_path());
    testing::writeFile(url(), text);
  }

  std::string readFile() const {
    std::ifstream in(url(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::TemporaryFolder scratch_{"brindlet-prefs"};
  const fs::path root_ = scratch_.path();
};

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
  const AppPreferences prefs{false, AppPreferences::defaultTextShortcut(),
                             Shortcut{"F6", false, false, true, true}, true, false};
  store.save(prefs);
  EXPECT_EQ(readFile(), kSavedLayout);
  EXPECT_EQ(store.value(), prefs);
  EXPECT_EQ(PreferencesStore(url(), true).value(), prefs);
}

TEST(PrettyJsonTest, NestsArraysAndEmptyContainers) {
  const auto value = nlohmann::json::parse(R"({"b":[1,"x",{}],"a":null,"c":[]})");
  EXPECT_EQ(prettySortedJson(value),
            "{\n  \"a\" : null,\n  \"b\" : [\n    1,\n    \"x\",\n    {}\n  ],\n  \"c\" : []\n}");
}

TEST_F(PreferencesStoreTest, MissingFileGivesDefaultsWithLegacyFlagAndWritesNothing) {
  for (const bool legacy : {true, false}) {
    PreferencesStore store(url(), legacy);
    EXPECT_EQ(store.value(), defaults(legacy));
    EXPECT_EQ(store.url(), url());
  }
  EXPECT_FALSE(fs::exists(url().parent_path()));
}

TEST_F(PreferencesStoreTest, LoadingReadsUsableFilesAndFallsBackWhole) {
  const Shortcut textF6{"F6", true, false, false, false};
  AppPreferences custom{false, textF6, Shortcut{"KeyO", false, false, false, true}, true, false};
  AppPreferences screenshotsOnly = defaults(false);
  AppPreferences nullMembers = defaults(true);
  nullMembers.launchAtLogin = false;
  const AppPreferences fallback = defaults(false);  // legacy flag is false below

  const std::pair<std::string, AppPreferences> cases[] = {
      {R"({"collectImages":false,"launchAtLogin":true,"showInDock":false,"extra":1,
           "textShortcut":{"key":"F6","control":true,"alt":false,"shift":false,"meta":false},
           "openShortcut":{"key":"KeyO","control":false,"alt":false,"shift":false,"meta":true}})",
       custom},
      {R"({"collectScreenshots":false})", screenshotsOnly},
      {R"({"collectImages":true,"collectScreenshots":false})", defaults(true)},
      {R"({"collectImages":null,"collectScreenshots":false})", defaults(false)},
      // null counts as present, and then neither gives a value: true, not the legacy flag.
      {R"({"collectImages":null,"launchAtLogin":null,"textShortcut":null})", nullMembers},
      {"{}", fallback},
      {"", fallback},
      {"not json", fallback},
      {"[true]", fallback},
      {R"({"collectImages":"yes"})", fallback},
      {R"({"collectImages":true,"showInDock":"no","launchAtLogin":true})", fallback},
      {R"({"collectImages":true,
           "textShortcut":{"key":"F12","control":true,"alt":false,"shift":false,"meta":false}})",
       fallback},
      {R"({"collectImages":true,
           "textShortcut":{"key":"Space","control":true,"alt":true,"shift":false,"meta":false}})",
       fallback},  // same as the default open shortcut
      {R"({"collectImages":true,
           "openShortcut":{"key":"KeyC","control":false,"alt":false,"shift":false,"meta":true}})",
       fallback},
      {R"({"collectImages":true,"textShortcut":{"key":"KeyT","control":true,"alt":true}})",
       fallback},
      // A file of ours is a few hundred bytes: 64 KiB are read, no more, and 32 levels deep.
      {R"({"collectScreenshots":false})" + std::string(65536 - 28, ' '), screenshotsOnly},
      {R"({"collectScreenshots":false})" + std::string(65536 - 27, ' '), fallback},
      {R"({"collectImages":true,"x":)" + std::string(31, '[') + std::string(31, ']') + "}",
       defaults(true)},
      {R"({"collectImages":true,"x":)" + std::string(32, '[') + std::string(32, ']') + "}",
       fallback},
  };
  for (const auto& [text, expected] : cases) {
    writeFile(text);
    EXPECT_EQ(PreferencesStore(url(), false).value(), expected) << text;
    EXPECT_EQ(readFile(), text) << "loading must not touch the file";
  }
}

TEST_F(PreferencesStoreTest, OnlyARegularFileIsReadAndOneLinkFollowed) {
  const fs::path kept = root_ / "dotfiles" / "preferences.json";
  fs::create_directories(kept.parent_path());
  std::ofstream(kept) << R"({"collectImages":true})";
  fs::create_directories(url().parent_path());

  fs::create_symlink(kept, url());
  EXPECT_EQ(PreferencesStore(url(), false).value(), defaults(true));

  // A FIFO would block the start-up until something writes to it.
  fs::remove(url());
  ASSERT_EQ(::mkfifo(url().c_str(), 0600), 0);
  EXPECT_EQ(PreferencesStore(url(), false).value(), defaults(false));
  EXPECT_TRUE(fs::is_fifo(url()));
}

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
  const Case cases[] = {
      {{true, copy, Shortcut::open(), false, true}, PreferencesError::Kind::systemCopyShortcut},
      {{true, f12, copy, false, true}, PreferencesError::Kind::invalidShortcut},  // text first
      {{true, AppPreferences::defaultTextShortcut(), copy, false, true},
       PreferencesError::Kind::systemCopyShortcut},
      {{true, Shortcut::open(), Shortcut::open(), false, true},
       PreferencesError::Kind::duplicateShortcut},
  };
  PreferencesStore store(url(), true);
  store.save(defaults(false));
  const std::string before = readFile();
  for (const Case& c : cases) {
    try {
      store.save(c.prefs);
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

  fs::create_directories(url());
  PreferencesStore blockedFile(url(), true);
  EXPECT_THROW(blockedFile.save(defaults(false)), SystemError);
  EXPECT_EQ(blockedFile.value(), defaults(true));
  EXPECT_TRUE(fs::is_directory(url()));
}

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
