/*
 * Runs restoreUpdateHandoff on hand-off folders built in a temporary home and checks what reaches
 * the session store. A hand-off folder holds a manifest, a JSON list of file names, beside the
 * files it names. The outcome has three forms: a path names a folder whose import is done and
 * which removeRestoredHandoff may then delete, nullopt leaves the caller nothing to remove, and an
 * exception ends the import with the folder still in place. The fixture holds the store, the stop
 * callback, the read bound and a count of picture checks, which the restore helper passes on or
 * updates.
 */
#include "UpdateHandoff.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "DecodingError.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "StoreError.h"
#include "SystemError.h"
#include "TemporaryFolder.h"
#include "TextImage.h"

namespace brindlet {
namespace {

using testing::TemporaryFolder;

// In UUID form, because folders with other names are ignored by the import.
constexpr const char* handoffName = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

class UpdateHandoffTest : public ::testing::Test {
 protected:
  std::filesystem::path dataRoot() const { return home.path() / "Brindlet"; }
  // Only folders directly inside this one are taken as hand-offs, and not this folder itself.
  std::filesystem::path area() const { return dataRoot() / "UpdateHandoffs"; }

  // A hand-off folder holding `files` (name → contents) and, unless absent, the manifest.
  std::filesystem::path makeHandoff(const std::filesystem::path& folder,
                                    const std::optional<std::string>& manifest,
                                    const std::map<std::string, std::string>& files = {}) {
    std::filesystem::create_directories(folder);
    if (manifest) {
      // The temporary stream closes at the end of the statement, so the contents are on file
      // before the import reads them.
      std::ofstream(folder / "manifest.json") << *manifest;
    }
    for (const auto& [name, contents] : files) {
      std::ofstream(folder / name, std::ios::binary) << contents;
    }
    return folder;
  }

  // Draws a real 40 by 30 picture, since the import checks the whole picture, and returns its
  // bytes so that tests can store them under names of their own.
  std::string pngBytes() {
    const auto file = home.path() / "drawn.png";
    EXPECT_TRUE(testing::writeDrawing(file, 40, 30, {{0, 0, 20, 20, 1, 0, 0}}, {}));
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Uses the fixture's settings as they stand, so a test sets stopRequested or maxBytesRead before
  // calling this. The "1" and "Image" passed here come back as the display of a restored note and
  // the title of a restored picture.
  std::optional<std::filesystem::path> restore(const std::optional<std::string>& path) {
    // The application's own check of a picture.
    auto isPicture = [this](std::string_view png) {
      // Counting the calls lets tests show that a repeated picture is not checked again.
      ++picturesChecked;
      return Image::isWholePicture(
          std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    };
    return restoreUpdateHandoff(dataRoot(), path, store,
                                {"1", "Image", isPicture, stopRequested, maxBytesRead});
  }

  // Counts files on disk rather than listed notes, which would reveal files written for notes that
  // the list then dropped.
  std::size_t filesInSession() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(store.directory())) {
      ++count;
    }
    return count;
  }

  // Asked before each note file is read; true ends the import.
  std::function<bool()> stopRequested;
  std::uintmax_t maxBytesRead = kMostHandoffBytesRead;
  int picturesChecked = 0;

  // The session folder lies inside this one, so home must be declared first: it is then built
  // before the store and destroyed after it.
  TemporaryFolder home{"brindlet-handoff"};
  SessionStore store{home.path() / "Brindlet" / "Sessions"};
};

TEST_F(UpdateHandoffTest, ImportsTheListedNotesInOrderAndNamesTheFolderToRemove) {
  const auto folder = makeHandoff(area() / handoffName, R"(["a.txt", "b.png"])",
                                  {{"a.txt", "First note\nmore"}, {"b.png", pngBytes()}});
  const auto restored = restore(folder.string());
  ASSERT_EQ(restored, folder);
  ASSERT_EQ(store.items().size(), 2u);
  EXPECT_EQ(store.items()[0].text, "First note\nmore");
  EXPECT_EQ(store.items()[0].display, "1");
  EXPECT_EQ(store.items()[1].kind(), "image");
  EXPECT_EQ(store.items()[1].title, "Image");
  EXPECT_EQ(store.items()[1].fileURL.filename().string().substr(0, 9), "Brindlet-");
  // The size of the drawn picture is known, 40 by 30, but the import leaves it unset on the note.
  EXPECT_EQ(store.items()[1].width, std::nullopt);

  // Removal is a separate step that the caller takes after the import. It deletes this one folder
  // and leaves the area around it.
  removeRestoredHandoff(*restored);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(area()));
}

TEST_F(UpdateHandoffTest, FoldersOutsideTheAreaOrNotNamedByAUUIDAreIgnored) {
  const std::string manifest = R"(["a.txt"])";
  const std::map<std::string, std::string> files{{"a.txt", "note"}};
  // Each row breaks one part of the rule: the right name in the wrong place, one level too deep,
  // no UUID, a UUID with one character too many, and the area itself.
  const std::vector<std::filesystem::path> ignored{
      makeHandoff(dataRoot() / "Elsewhere" / handoffName, manifest, files),
      makeHandoff(area() / handoffName / handoffName, manifest, files),
      makeHandoff(area() / "not-a-uuid", manifest, files),
      makeHandoff(area() / (std::string(handoffName) + "0"), manifest, files),
      area(),
  };
  EXPECT_EQ(restore(std::nullopt), std::nullopt);
  for (const auto& folder : ignored) {
    // An ignored folder gives nullopt, not an exception, so the caller never learns of a folder to
    // remove and the files stay.
    EXPECT_EQ(restore(folder.string()), std::nullopt) << folder;
  }
  EXPECT_TRUE(store.items().empty());
  EXPECT_TRUE(std::filesystem::exists(area() / "not-a-uuid" / "a.txt"));
}

TEST_F(UpdateHandoffTest, PathsThroughSymbolicLinksAndOtherUUIDFormsAreAccepted) {
  const std::string lower = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  const auto folder = makeHandoff(area() / lower, R"(["a.txt"])", {{"a.txt", "via link"}});
  std::filesystem::create_directory_symlink(area(), home.path() / "link");
  // The path runs through the link and ends in a slash, yet the result equals the real folder, so
  // the import returns the resolved path and not the one it was given.
  const auto restored = restore((home.path() / "link" / lower).string() + "/");
  EXPECT_EQ(restored, folder);
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0].text, "via link");
}

TEST_F(UpdateHandoffTest, AnEmptyManifestImportsNothingButStillNamesTheFolder) {
  const auto folder = makeHandoff(area() / handoffName, "[]");
  // An empty list is a finished import, so the folder is named for removal, unlike an ignored one.
  EXPECT_EQ(restore(folder.string()), folder);
  EXPECT_TRUE(store.items().empty());
}

TEST_F(UpdateHandoffTest, NamesThatLeaveTheFolderOrHaveAnotherExtensionAreInvalidImages) {
  std::filesystem::create_directories(area());
  // This file and the ones below really exist, so a refusal comes from the name; a missing file
  // would raise a SystemError instead.
  std::ofstream(area() / "x.txt") << "outside";
  const auto folder = makeHandoff(area() / handoffName, "[]",
                                  {{"Note.TXT", "upper"}, {"pic.gif", "GIF89a"}, {"a.txt", "ok"}});
  std::filesystem::create_directory(folder / "sub");
  std::ofstream(folder / "sub" / "x.txt") << "nested";
  std::filesystem::create_symlink(area() / "x.txt", folder / "escape.txt");

  // The link escape.txt has an acceptable name of its own, but its target lies outside the folder,
  // so checking the name alone would let it through.
  for (const std::string name :
       {"../x.txt", "sub/x.txt", "Note.TXT", "pic.gif", ".", "..", "", "escape.txt", "sub"}) {
    std::ofstream(folder / "manifest.json", std::ios::trunc)
        << nlohmann::json::array({"a.txt", name}).dump();
    try {
      restore(folder.string());
      ADD_FAILURE() << "accepted " << name;
    } catch (const StoreError& error) {
      EXPECT_EQ(error.kind(), StoreError::Kind::invalidImage) << name;
    }
  }
  // The good name before each failing one was imported (duplicates replace each other).
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0].text, "ok");
}

TEST_F(UpdateHandoffTest, UnreadableOrMalformedContentsAreThrown) {
  // One faulty folder and the check its exception must pass. The prepare step has an empty
  // default, so rows that need only a manifest and files can leave it out.
  struct Case {
    const char* name;
    std::optional<std::string> manifest;
    std::map<std::string, std::string> files;
    std::function<void(const std::exception&)> check;
    // Puts what the files map cannot hold into the folder.
    std::function<void(const std::filesystem::path& folder)> prepare = {};
  };
  const auto decoding = [](const std::exception& e) {
    EXPECT_NE(dynamic_cast<const DecodingError*>(&e), nullptr) << e.what();
  };
  // GLib's file errors, as the application has always reported them.
  const auto system = [](GFileError code) {
    return [code](const std::exception& e) {
      // The cast gives null for another exception type. ASSERT_NE then returns from this lambda
      // before the pointer is used, which works because the lambda returns nothing.
      const auto* error = dynamic_cast<const SystemError*>(&e);
      ASSERT_NE(error, nullptr) << e.what();
      EXPECT_EQ(error->domain(), "g-file-error-quark");
      EXPECT_EQ(error->code(), code);
      EXPECT_TRUE(std::string(error->what()).starts_with("Failed to read file \u201c"))
          << error->what();
    };
  };
  // Hides the fixture's store for the rest of the test, which is why the last check writes
  // this->store.
  const auto store = [](StoreError::Kind kind) {
    return [kind](const std::exception& e) {
      const auto* error = dynamic_cast<const StoreError*>(&e);
      ASSERT_NE(error, nullptr) << e.what();
      EXPECT_EQ(error->kind(), kind);
    };
  };
  // The size rows go just past their limits: nine nested lists against a depth of 8, 65537 bytes
  // against 65536 for a text, and 104857601 against 104857600 for a picture. The kind of error
  // depends on what is too large: a manifest gives a file error, while a note gives the StoreError
  // of its own kind.
  const std::vector<Case> cases{
      {"no manifest", std::nullopt, {}, system(G_FILE_ERROR_NOENT)},
      {"not JSON", "[\"a.txt\"", {}, decoding},
      {"an object", R"({"files": ["a.txt"]})", {}, decoding},
      {"a number in the list", R"(["a.txt", 3])", {{"a.txt", "x"}}, decoding},
      {"a listed file missing", R"(["gone.txt"])", {}, system(G_FILE_ERROR_NOENT)},
      {"not UTF-8", R"(["a.txt"])", {{"a.txt", "\xff\xfe bad"}}, decoding},
      {"blank text", R"(["a.txt"])", {{"a.txt", " \n "}}, store(StoreError::Kind::invalidText)},
      {"not a PNG", R"(["a.png"])", {{"a.png", "GIF89a"}}, store(StoreError::Kind::invalidImage)},
      // Only regular files are read, and no more than a note or a manifest may hold.
      {"a manifest over 64 KiB",
       R"(["a.txt"])" + std::string(65536, ' '),
       {{"a.txt", "x"}},
       system(G_FILE_ERROR_FAILED)},
      {"a manifest nested deeper than 8", std::string(9, '[') + std::string(9, ']'), {}, decoding},
      {"a manifest linked to a device",
       std::nullopt,
       {},
       system(G_FILE_ERROR_INVAL),
       [](const std::filesystem::path& folder) {
         // The device supplies bytes without end. The code expected is the one for a file that is
         // not regular, not the one for a file that is too large.
         std::filesystem::create_symlink("/dev/zero", folder / "manifest.json");
       }},
      {"a listed FIFO",
       R"(["a.txt"])",
       {},
       system(G_FILE_ERROR_INVAL),
       [](const std::filesystem::path& folder) {
         // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain
         // open would hang the test.
         ASSERT_EQ(::mkfifo((folder / "a.txt").c_str(), 0600), 0);
       }},
      {"a text note over 64 KiB",
       R"(["a.txt"])",
       {{"a.txt", std::string(65537, 'x')}},
       store(StoreError::Kind::invalidText)},
      {"a picture over 100 MiB",
       R"(["a.png"])",
       {},
       store(StoreError::Kind::invalidImage),
       [](const std::filesystem::path& folder) {
         std::ofstream(folder / "a.png") << "\x89PNG";
         std::filesystem::resize_file(folder / "a.png", 104857601);  // sparse: costs nothing
       }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Counting from 10 keeps the suffix at two digits, which fills the last group of the UUID to
    // its twelve characters. With a single digit the name would be no UUID, and the folder would
    // be ignored instead of raising the error.
    const auto folder =
        makeHandoff(area() / ("6F9619FF-8B86-D011-B42D-00C04FC964" + std::to_string(10 + i)),
                    cases[i].manifest, cases[i].files);
    if (cases[i].prepare) {
      cases[i].prepare(folder);
    }
    try {
      restore(folder.string());
      ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
      cases[i].check(error);
    }
    EXPECT_TRUE(std::filesystem::exists(folder));
  }
  // This covers the list with a number after a good name as well: the manifest is decoded as a
  // whole before any note is imported, so a.txt does not get in.
  EXPECT_TRUE(this->store.items().empty());
}

// What the list would drop anyway is neither read nor written: one picture named a hundred
// times, and more notes than the store keeps, cost only the notes that stay. The result is what
// importing every name in turn would give.
TEST_F(UpdateHandoffTest, OnlyTheNotesTheStoreWouldKeepAreImported) {
  nlohmann::json manifest = nlohmann::json::array();
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "t" + std::to_string(i) + ".txt";
    files[name] = "note " + std::to_string(i);
    manifest.push_back(name);
  }
  const std::string picture = pngBytes();
  files["p.png"] = picture;
  files["q.png"] = picture;  // the same picture under another name
  for (int i = 0; i < 100; ++i) {
    manifest.push_back("p.png");
  }
  manifest.push_back("q.png");
  const auto folder = makeHandoff(area() / handoffName, manifest.dump(), files);

  EXPECT_EQ(restore(folder.string()), folder);
  ASSERT_EQ(store.items().size(), SessionStore::capacity);
  for (std::size_t i = 0; i + 1 < SessionStore::capacity; ++i) {
    // The store keeps 30 notes. The picture takes the last place, which leaves 29 for the texts,
    // so of the notes 0 to 39 the first 11 are dropped and item 0 is note 11.
    EXPECT_EQ(store.items()[i].text, "note " + std::to_string(i + 11));
  }
  EXPECT_EQ(store.items().back().kind(), "image");
  EXPECT_EQ(filesInSession(), SessionStore::capacity);
  // The list names pictures 101 times, but p.png is repeated and q.png has the same bytes, so one
  // check is enough.
  EXPECT_EQ(picturesChecked, 1);

  // A file that cannot be read still ends the import where it is listed, after the notes
  // before it.
  store.clear();
  const auto broken =
      makeHandoff(area() / "6F9619FF-8B86-D011-B42D-00C04FC96400",
                  R"(["a.txt", "gone.txt", "b.txt"])", {{"a.txt", "before"}, {"b.txt", "after"}});
  // The missing file stands between two good ones, so the note before it is kept and b.txt is not
  // reached.
  EXPECT_THROW(restore(broken.string()), SystemError);
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0].text, "before");
}

// A manifest may name one file many times over through hard links, or list more bytes than
// any thirty notes hold: the same file is read once, and the reads stop at a bound in all.
TEST_F(UpdateHandoffTest, HardLinksAreReadOnceAndTheReadsHaveABoundInAll) {
  const std::string picture = pngBytes();
  // Room for the text and one picture, but far too little for 200 links if each were read as a
  // file of its own.
  maxBytesRead = 3 * picture.size();
  nlohmann::json manifest = nlohmann::json::array({"a.txt"});
  const auto folder = makeHandoff(area() / handoffName, "[]",
                                  {{"a.txt", "before the pictures"}, {"p.png", picture}});
  for (int i = 0; i < 200; ++i) {
    const std::string name = "link" + std::to_string(i) + ".png";
    std::filesystem::create_hard_link(folder / "p.png", folder / name);
    manifest.push_back(name);
  }
  // Replaces the empty list written above, since the links can only be made once the folder and
  // p.png exist.
  std::ofstream(folder / "manifest.json") << manifest.dump();

  EXPECT_EQ(restore(folder.string()), folder);
  ASSERT_EQ(store.items().size(), 2u);
  EXPECT_EQ(store.items()[0].text, "before the pictures");
  EXPECT_EQ(store.items()[1].contentHash, SessionStore::contentHash(picture));
  EXPECT_EQ(picturesChecked, 1);

  // Copies are other files: the fourth one read passes the bound and is refused as an
  // unreadable file is, so nothing is imported and the folder stays for a later launch.
  store.clear();
  const auto copies = makeHandoff(area() / "6F9619FF-8B86-D011-B42D-00C04FC96401",
                                  R"(["a.txt", "c1.png", "c2.png", "c3.png", "c4.png"])",
                                  {{"a.txt", "before the copies"},
                                   {"c1.png", picture},
                                   {"c2.png", picture},
                                   {"c3.png", picture},
                                   {"c4.png", picture}});
  try {
    restore(copies.string());
    ADD_FAILURE() << "read past the bound";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.code(), G_FILE_ERROR_FAILED);
    EXPECT_NE(std::string(error.what()).find("more than " + std::to_string(maxBytesRead)),
              std::string::npos)
        << error.what();
  }
  // A missing file leaves the notes listed before it, but passing the bound leaves none, not even
  // a.txt.
  EXPECT_TRUE(store.items().empty());
  EXPECT_TRUE(std::filesystem::exists(copies / "c1.png"));
}

TEST_F(UpdateHandoffTest, ATerminationRequestEndsTheImportBetweenNotes) {
  nlohmann::json manifest = nlohmann::json::array();
  std::map<std::string, std::string> files;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "t" + std::to_string(i) + ".txt";
    files[name] = "note " + std::to_string(i);
    manifest.push_back(name);
  }
  const auto folder = makeHandoff(area() / handoffName, manifest.dump(), files);
  int asked = 0;
  // The thirteenth question is the first to be answered with true. With ten notes, asking just
  // once for each would never get that far, so the import has to ask more often than that over the
  // whole run.
  stopRequested = [&] { return ++asked > 12; };
  // Nothing to remove after the run: the next launch may import the folder again.
  EXPECT_EQ(restore(folder.string()), std::nullopt);
  // Only an upper bound, so the test does not fix how many notes are in the store when the stop
  // takes effect.
  EXPECT_LT(store.items().size(), 10u);
  EXPECT_TRUE(std::filesystem::exists(folder / "manifest.json"));
}

// A listed picture must be a whole picture within the pixel budget, not only begin like a PNG.
TEST_F(UpdateHandoffTest, PicturesThatAreNoWholePictureAreInvalidImages) {
  // Shared by all rounds, so each picture gets a new folder, and starting at 20 gives the two
  // digits that complete the UUID.
  int index = 20;
  for (const auto& [name, bytes] : testing::notPictures()) {
    SCOPED_TRACE(name);
    const auto folder =
        makeHandoff(area() / ("6F9619FF-8B86-D011-B42D-00C04FC964" + std::to_string(index++)),
                    R"(["a.txt", "b.png"])",
                    {{"a.txt", "before it"}, {"b.png", std::string(bytes.begin(), bytes.end())}});
    try {
      restore(folder.string());
      ADD_FAILURE() << "accepted";
    } catch (const StoreError& error) {
      EXPECT_EQ(error.kind(), StoreError::Kind::invalidImage);
    }
    // The store is not cleared between rounds. The same text comes in each time and replaces the
    // earlier copy, so the count stays at one.
    ASSERT_EQ(store.items().size(), 1u);
    EXPECT_EQ(store.items()[0].text, "before it");
  }
}

}  // namespace
}  // namespace brindlet
