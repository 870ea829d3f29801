/*
 * Exercises SessionStore, which keeps a bounded list of text and picture notes and one file per
 * note in a session folder of its own under a root. Adding validates the content, writes the file,
 * drops an older note with the same content and then the oldest beyond the capacity. A note's file
 * may outlast the note, through a hold or by being handed to a newer copy, so the tests check the
 * list and the folder separately. Opening a store also purges folders of sessions that have ended,
 * which is why tests needing two independent stores give them different roots. The clock is the
 * fixture's now_, so names with a time in them can be predicted.
 */
#include "SessionStore.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

#include "StoreError.h"
#include "SystemError.h"
#include "TemporaryFolder.h"
#include "Timestamp.h"

namespace brindlet {
namespace {

namespace fs = std::filesystem;

// A fixed moment, so time stamps in file names can be worked out in advance. The time-zone table
// further down depends on this value.
constexpr std::time_t kNow = 1700000000;
// The eight signature bytes of a PNG followed by plain text. The store accepts it, so it does not
// decode the picture; appending a character gives different content with a different hash.
const std::string kPNG = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string, so
// compare with non-empty text to prove that it exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists hidden entries too, so a temporary file left behind shows up in the comparisons. The set
// makes them independent of directory order.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// For pieces of several bytes, such as a combining accent; std::string's own count constructor
// repeats a single char.
std::string repeated(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += piece;
  }
  return out;
}

// Other exception types pass through and fail the test. If nothing is thrown, the failure is
// already recorded, so the returned kind is a mere filler, even where a caller expects that same
// kind.
StoreError::Kind storeErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const StoreError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no StoreError thrown";
  return StoreError::Kind::invalidConfiguration;
}

// root_ does not exist when a test starts, so a test can place a link or old folders there before
// it opens a store. The members depend on each other in declaration order: scratch_, then
// tempRoot_, then root_.
class SessionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tempRoot_.empty()); }
  // Tests take permissions away; give them back so the folder can be removed.
  void TearDown() override {
    // fs::permissions throws for a path that does not exist, hence the check.
    if (fs::exists(tempRoot_)) {
      fs::permissions(tempRoot_, fs::perms::owner_all, fs::perm_options::add);
    }
  }

  SessionStore openStore() {
    // The clock refers to the fixture, so a change of now_ reaches stores that are already open.
    return SessionStore(root_, [this] { return now_; });
  }
  // Computed from now_ at the call, so after moving the clock it gives the new time.
  std::string hhmmss() const { return formatTimeOfDay(now_); }

  testing::TemporaryFolder scratch_{"brindlet-store"};
  const fs::path tempRoot_ = scratch_.path();
  const fs::path root_ = tempRoot_ / "Sessions";
  std::time_t now_ = kNow;
};

TEST_F(SessionStoreTest, TextNoteRecordAndFile) {
  auto store = openStore();
  // The title comes from the first line that is not blank, trimmed, while the text, the file and
  // the hash keep the leading and trailing white space.
  const std::string text = "\n\n   Hello world   \nsecond line\n";
  const auto note = store.addText(text, "1");

  EXPECT_EQ(note.title, "Hello world");
  EXPECT_EQ(note.fileURL, store.directory() / ("Hello world-" + hhmmss() + ".txt"));
  EXPECT_EQ(note.text, text);
  EXPECT_EQ(readFile(note.fileURL), text);
  EXPECT_EQ(note.display, "1");
  EXPECT_EQ(note.kind(), "text");
  EXPECT_EQ(note.contentHash, SessionStore::contentHash(text));
  EXPECT_FALSE(note.width.has_value());
  EXPECT_FALSE(note.height.has_value());
  EXPECT_TRUE(g_uuid_string_is_valid(note.id.c_str()));
  // Upper-casing the identifier must change nothing: it is a UUID in capital letters.
  EXPECT_EQ(note.id, g_ascii_strup(note.id.c_str(), -1));
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0], note);
  EXPECT_EQ(store.item(note.id), note);
}

TEST(TimestampTest, FormatsInTheLocalZoneWithA24HourClock) {
  const char* saved = g_getenv("TZ");
  // Copied into a string because setting the variable may invalidate the pointer that g_getenv
  // returned.
  const std::string savedTZ = saved ? saved : "";
  // The sign in a POSIX TZ value is reversed: "UTC-9" lies nine hours ahead of UTC, so 22:13:20
  // becomes 07:13:20 on the next day.
  const std::pair<const char*, const char*> zones[] = {{"UTC", "20231114-221320"},
                                                       {"UTC-9", "20231115-071320"}};
  for (const auto& [zone, expected] : zones) {
    g_setenv("TZ", zone, TRUE);
    EXPECT_EQ(formatDateAndTime(kNow), expected) << zone;
    // Skips the eight digits of the date and the hyphen, leaving the six digits of the time.
    EXPECT_EQ(formatTimeOfDay(kNow), std::string(expected).substr(9)) << zone;
  }
  // The time zone belongs to the whole process. A variable that was not set before is removed
  // again, since an empty TZ is not the same as none.
  if (saved) {
    g_setenv("TZ", savedTZ.c_str(), TRUE);
  } else {
    g_unsetenv("TZ");
  }
}

TEST_F(SessionStoreTest, ContentHashIsLowerCaseSHA256) {
  // The well-known SHA-256 test value for "abc", which checks the algorithm and the lower-case hex
  // form without another implementation.
  EXPECT_EQ(SessionStore::contentHash("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The processor's SHA extensions, where there are some, against GLib's own: every length around
// the padding's block boundaries, from an unaligned start, and a large picture's worth.
TEST_F(SessionStoreTest, ContentHashAgreesWithGLibAtEveryLength) {
  // The seven extra bytes keep the size from being a multiple of the 64-byte block, so the large
  // input also ends in a partly filled block.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Fills the buffer with varied bytes that are the same on every run, so a failure can be
    // repeated.
    bytes[i] = char((i * 2654435761u) >> 13);
  }
  auto glib = [](std::string_view data) {
    gchar* hex = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(data.data()), data.size());
    std::string text = hex;
    g_free(hex);
    return text;
  };
  // SHA-256 padding takes at least nine bytes: 55 bytes of data still fit into one block, 56 need
  // a second. Lengths up to 200 pass this point and the block boundary several times.
  for (std::size_t length = 0; length <= 200; ++length) {
    const std::string_view data = std::string_view(bytes).substr(1, length);
    ASSERT_EQ(SessionStore::contentHash(data), glib(data)) << length;
  }
  EXPECT_EQ(SessionStore::contentHash(bytes), glib(bytes));
}

TEST_F(SessionStoreTest, TextRuleRejectsWithoutWriting) {
  auto store = openStore();
  // Exactly 65536 bytes are accepted; the first rejected text is one byte longer.
  store.addText(std::string(65536, 'a'), "main");
  // Besides too long and empty: white space alone, including Unicode spaces and line separators,
  // and a byte that is not valid UTF-8.
  const std::string rejected[] = {std::string(65537, 'a'), "", " \n\t\u3000\u2028\u0085",
                                  "bad \xFF bytes"};
  for (const auto& text : rejected) {
    EXPECT_EQ(storeErrorOf([&] { store.addText(text, "main"); }), StoreError::Kind::invalidText);
  }
  EXPECT_EQ(store.items().size(), 1u);
  EXPECT_EQ(namesIn(store.directory()).size(), 1u);
  // The limit counts the bytes as given, not the trimmed text.
  EXPECT_EQ(storeErrorOf([&] { store.addText("x" + std::string(65536, ' '), "main"); }),
            StoreError::Kind::invalidText);
}

TEST_F(SessionStoreTest, TitleAndStemCuts) {
  struct Case {
    std::string firstLine, title, stem;
  };
  // The letter e and a combining accent: two code points that a reader sees as one character, and
  // that a cut must not separate.
  const std::string e = "e\u0301";
  const std::string thumb = "\U0001F44D\U0001F3FD";  // thumbs up with a skin tone: one cluster
  // Three emoji joined by zero-width joiners, again one cluster.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const Case cases[] = {
      {std::string(40, 'a'), std::string(30, 'a'), std::string(24, 'a')},
      {std::string(23, 'b') + e + std::string(10, 'b'), std::string(23, 'b') + e + "bbbbbb",
       std::string(23, 'b') + e},
      {std::string(29, 'c') + family + "c", std::string(29, 'c') + family, std::string(24, 'c')},
      {std::string(23, 'd') + thumb + "d", std::string(23, 'd') + thumb + "d",
       std::string(23, 'd') + thumb},
      {"???", "???", "Brindlet-note"},
      {"  a: b  ", "a: b", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstLine);
    // A new store for each case starts with an empty folder, so no name gets a number because of
    // an earlier case.
    auto store = openStore();
    const auto note = store.addText(c.firstLine + "\nmore", "main");
    EXPECT_EQ(note.title, c.title);
    EXPECT_EQ(note.fileURL.filename().string(), c.stem + "-" + hhmmss() + ".txt");
  }
}

TEST_F(SessionStoreTest, SanitizeFileStem) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // Unfit characters, white space and control characters act as separators, and a run of them
  // becomes one space. The limit counts clusters, and the ends are trimmed after the cut:
  // "abc.def" cut to 4 is "abc.", which becomes "abc". Dots and spaces alone leave nothing, hence
  // the fallback. The last text is a single cluster of 1 + 150 * 2 = 301 bytes, more than a file
  // name can hold, and a cluster is not split.
  const Case cases[] = {
      {"Quarterly report: final", 36, "Quarterly report final"},
      {"a/b\\c*d?e\"f<g>h|i", 36, "a b c d e f g h i"},
      {" \t a\n\n\u2028b\u00A0\u0001c\u200Dd ", 36, "a b c d"},
      {"...", 36, "FALLBACK"},
      {" . / . ", 36, "FALLBACK"},
      {".hidden.", 36, "hidden"},
      {"abc.def", 4, "abc"},
      {"e\u0301e\u0301", 1, "e\u0301"},
      {"x\xFFy", 36, "x\uFFFDy"},
      // One cluster too large for a file name.
      {"e" + repeated("\u0301", 150), 36, "FALLBACK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionStore::sanitizeFileStem(c.text, "FALLBACK", c.limit), c.expected) << c.text;
  }
  // The fallback is returned as given, uncleaned.
  EXPECT_EQ(SessionStore::sanitizeFileStem("", "a:b", 36), "a:b");
}

TEST_F(SessionStoreTest, LongClustersStillMakeAUsableFileName) {
  // One cluster takes 1 + 20 * 2 = 41 bytes, so the 24 that a stem may have would need 984 bytes.
  // The name must be shortened by bytes as well as by clusters.
  const std::string cluster = "e" + repeated("\u0301", 20);
  const std::string line = repeated(cluster, 24);
  auto store = openStore();
  const auto note = store.addText(line, "main");
  const std::string name = note.fileURL.filename().string();
  EXPECT_LE(name.size(), 255u);
  // Tests that the name starts with a whole cluster, so the shortening did not cut through the
  // first one or end in the fallback name.
  EXPECT_EQ(name.rfind(cluster, 0), 0u);
  EXPECT_EQ(readFile(note.fileURL), line);
}

TEST_F(SessionStoreTest, DuplicateContentMovesToTheEndAsANewNote) {
  auto store = openStore();
  const auto first = store.addText("same", "main");
  const auto other = store.addText("other", "main");
  // The older "same" leaves the list and the new note goes to the end with its own identifier and
  // file, so "other" moves to the front.
  const auto second = store.addText("same", "2");
  ASSERT_EQ(store.items().size(), 2u);
  EXPECT_EQ(store.items()[0].id, other.id);
  EXPECT_EQ(store.items()[1].id, second.id);
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.fileURL, second.fileURL);

  const auto image = store.addPNG(kPNG, "Image", "main", 1, 1, std::nullopt);
  const auto imageAgain = store.addPNG(kPNG, "Image", "main", 1, 1, std::nullopt);
  ASSERT_EQ(store.items().size(), 3u);
  EXPECT_EQ(store.items().back().id, imageAgain.id);

  // The replaced copy's file goes down to the newer copy: one file more, never two.
  EXPECT_TRUE(fs::exists(first.fileURL));
  EXPECT_TRUE(fs::exists(image.fileURL));
  // The third copy takes over the second one's file, and the first one's, which the second had
  // been keeping, is deleted at this point.
  const auto third = store.addText("same", "3");
  EXPECT_FALSE(fs::exists(first.fileURL));
  EXPECT_TRUE(fs::exists(second.fileURL));
  // Discarding the newest copy deletes its own file and the one it had taken over.
  store.discard(third.id);
  EXPECT_FALSE(fs::exists(second.fileURL));
  EXPECT_FALSE(fs::exists(third.fileURL));
  // Past the capacity the newer copy goes, and the file handed down to it with it.
  for (int i = 0; i < int(SessionStore::capacity); ++i) {
    store.addText("filler " + std::to_string(i), "main");
  }
  EXPECT_FALSE(fs::exists(imageAgain.fileURL));
  EXPECT_FALSE(fs::exists(image.fileURL));
  EXPECT_EQ(namesIn(store.directory()).size(), SessionStore::capacity);
}

TEST_F(SessionStoreTest, KeepsTheNewestThirty) {
  auto store = openStore();
  std::vector<InboxItem> added;
  for (int i = 0; i < 31; ++i) {
    added.push_back(store.addText("note " + std::to_string(i), "main"));
  }
  ASSERT_EQ(store.items().size(), SessionStore::capacity);
  // Of 31 notes the first one, number 0, has gone with its file, so number 1 is now the oldest.
  EXPECT_EQ(store.items().front().id, added[1].id);
  EXPECT_EQ(store.items().back().id, added[30].id);
  EXPECT_FALSE(fs::exists(added[0].fileURL));
  EXPECT_EQ(namesIn(store.directory()).size(), SessionStore::capacity);
  EXPECT_EQ(storeErrorOf([&] { store.item(added[0].id); }), StoreError::Kind::unknownItem);
}

TEST_F(SessionStoreTest, SameSecondSameFirstLineGetsNumberedNames) {
  auto store = openStore();
  // The three texts share their first line but not their content. With equal content the duplicate
  // rule would replace the notes, which is not what this test is after.
  const auto a = store.addText("x\none", "main");
  const auto b = store.addText("x\ntwo", "main");
  const auto c = store.addText("x\nthree", "main");
  EXPECT_EQ(a.fileURL.filename(), "x-" + hhmmss() + ".txt");
  EXPECT_EQ(b.fileURL.filename(), "x-" + hhmmss() + "-2.txt");
  EXPECT_EQ(c.fileURL.filename(), "x-" + hhmmss() + "-3.txt");
  // The time is part of the name, so a second later the plain name is free again and no number is
  // needed.
  now_ += 1;
  EXPECT_EQ(store.addText("x\nfour", "main").fileURL.filename(), "x-" + hhmmss() + ".txt");
}

TEST_F(SessionStoreTest, UpdateTextReplacesInPlaceAndDropsItsDuplicate) {
  auto store = openStore();
  const auto a = store.addText("alpha", "7");
  const auto b = store.addText("Beta\nbody", "main");
  const auto c = store.addText("gamma", "main");

  // Gives the first note the content of the second. The edited note keeps its identifier, place,
  // display and file, and the other one leaves the list.
  const auto updated = store.updateText(a.id, "Beta\nbody");
  EXPECT_EQ(updated.id, a.id);
  // The path stays although the title is now "Beta": the file name is not derived again on an
  // edit.
  EXPECT_EQ(updated.fileURL, a.fileURL);
  EXPECT_EQ(updated.display, "7");
  EXPECT_EQ(updated.title, "Beta");
  EXPECT_EQ(updated.contentHash, b.contentHash);
  EXPECT_EQ(readFile(a.fileURL), "Beta\nbody");
  ASSERT_EQ(store.items().size(), 2u);
  EXPECT_EQ(store.items()[0], updated);
  EXPECT_EQ(store.items()[1].id, c.id);
  // The duplicate's file is deleted at once, unlike on adding, where the newer copy takes over the
  // replaced note's file.
  EXPECT_FALSE(fs::exists(b.fileURL));
  EXPECT_TRUE(fs::exists(a.fileURL));
}

TEST_F(SessionStoreTest, UpdateTextErrors) {
  auto store = openStore();
  const auto text = store.addText("kept", "main");
  const auto image = store.addPNG(kPNG, "Image", "main", 2, 3, std::nullopt);
  // An existing picture note is reported like an identifier that does not exist: updateText looks
  // for text notes.
  EXPECT_EQ(storeErrorOf([&] { store.updateText(image.id, "words"); }),
            StoreError::Kind::unknownItem);
  EXPECT_EQ(storeErrorOf([&] { store.updateText("NO-SUCH-ID", "words"); }),
            StoreError::Kind::unknownItem);
  EXPECT_EQ(storeErrorOf([&] { store.updateText(text.id, " \n "); }),
            StoreError::Kind::invalidText);
  // The refused edits must have changed neither the file nor the record.
  EXPECT_EQ(readFile(text.fileURL), "kept");
  EXPECT_EQ(store.items()[0], text);
}

TEST_F(SessionStoreTest, ImageNotes) {
  auto store = openStore();
  const std::string stamp = "Brindlet-" + formatDateAndTime(kNow);
  const auto plain = store.addPNG(kPNG, "Pasted image", "main", 640, 480, std::nullopt);
  EXPECT_EQ(plain.fileURL.filename(), stamp + ".png");
  EXPECT_EQ(plain.title, "Pasted image");
  EXPECT_EQ(plain.width, 640);
  EXPECT_EQ(plain.height, 480);
  EXPECT_EQ(plain.kind(), "image");
  EXPECT_EQ(readFile(plain.fileURL), kPNG);
  EXPECT_EQ(plain.contentHash, SessionStore::contentHash(kPNG));

  // A suggested name of dots has nothing usable in it, so the time-stamped name is used, with "-2"
  // because the first picture holds the plain one in the same second.
  const auto dots = store.addPNG(kPNG + "1", "t", "main", std::nullopt, std::nullopt, "...");
  EXPECT_EQ(dots.fileURL.filename(), stamp + "-2.png");
  // A usable suggestion replaces the time-stamped name entirely; it is cleaned and, as the next
  // case shows, cut to 36 clusters.
  const auto named = store.addPNG(kPNG + "2", "t", "main", 1, 1, "Quarterly report: final");
  EXPECT_EQ(named.fileURL.filename(), "Quarterly report final.png");
  const auto longName = store.addPNG(kPNG + "3", "t", "main", 1, 1, std::string(50, 'z'));
  EXPECT_EQ(longName.fileURL.filename(), std::string(36, 'z') + ".png");

  const std::string jpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF";
  // The last entry is one byte short of the full PNG signature.
  const std::string rejected[] = {jpeg, "", kPNG.substr(0, 7)};
  for (const auto& data : rejected) {
    EXPECT_EQ(storeErrorOf([&] { store.addPNG(data, "t", "main", 1, 1, std::nullopt); }),
              StoreError::Kind::invalidImage);
  }
  EXPECT_EQ(store.items().size(), 4u);
  EXPECT_EQ(namesIn(store.directory()).size(), 4u);
}

TEST_F(SessionStoreTest, OpeningPurgesOnlyEarlierSessionFolders) {
  // A folder with a UUID for a name, here in lower case, is what the purge looks for. The entries
  // below fail that test in one way each: a plain file, a folder with another name, and a link to
  // a folder.
  const fs::path oldSession = root_ / "0f8fad5b-d9cb-469f-a165-70867728950e";
  const fs::path uuidFile = root_ / "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
  const fs::path keep = root_ / "keep";
  const fs::path outside = tempRoot_ / "outside";
  const fs::path uuidLink = root_ / "A1B2C3D4-7425-40DE-944B-E07FC1F90AE7";
  fs::create_directories(oldSession / "nested");
  std::ofstream(oldSession / "nested" / "note.txt") << "old";
  std::ofstream(uuidFile) << "file";
  fs::create_directories(keep);
  fs::create_directories(outside);
  std::ofstream(outside / "precious.txt") << "mine";
  fs::create_directory_symlink(outside, uuidLink);
  // Links inside an old session go with it; what they point at stays.
  fs::create_directory_symlink(outside, oldSession / "nested" / "folder link");
  fs::create_symlink(outside / "precious.txt", oldSession / "file link");

  auto store = openStore();
  EXPECT_FALSE(fs::exists(oldSession));
  EXPECT_TRUE(fs::is_regular_file(uuidFile));
  EXPECT_TRUE(fs::is_directory(keep));
  EXPECT_TRUE(fs::is_symlink(uuidLink));
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));

  const std::string name = store.directory().filename().string();
  EXPECT_TRUE(g_uuid_string_is_valid(name.c_str()));
  EXPECT_EQ(name, g_ascii_strup(name.c_str(), -1));
  EXPECT_TRUE(fs::is_directory(store.directory()));
  // The new session folder lies directly under the root, and its upper-case UUID name lets a later
  // launch recognise it.
  EXPECT_EQ(store.directory().parent_path(), root_);
  EXPECT_TRUE(store.items().empty());
}

// Two copies sharing a home (two displays, a remote session): the second one's purge must not
// take the folder of the first while it runs; once the first has gone, the next launch does.
TEST_F(SessionStoreTest, PurgeSparesTheFoldersOfRunningStores) {
  // Held in an optional so that the test can end this store at a chosen moment while the fixture
  // goes on.
  std::optional<SessionStore> first(openStore());
  const auto kept = first->addText("first copy's note", "main");
  const fs::path firstFolder = first->directory();

  auto second = openStore();
  EXPECT_TRUE(fs::is_regular_file(kept.fileURL));
  EXPECT_NO_THROW(first->addText("still works", "main"));
  EXPECT_NE(second.directory(), firstFolder);

  first.reset();  // the copy quits without cleaning up, as after a crash
  // Destroying a store leaves its folder on disk; cleanup() is the call that deletes it. What ends
  // with the store is the sign that the folder is in use.
  EXPECT_TRUE(fs::is_directory(firstFolder));
  // Opening the third store runs the purge again: the first folder is now free to go, while the
  // second store is still alive and keeps its own.
  auto third = openStore();
  EXPECT_FALSE(fs::exists(firstFolder));
  EXPECT_TRUE(fs::is_directory(second.directory()));
  EXPECT_TRUE(fs::is_directory(third.directory()));
}

// A sessions root that is a link would let the purge delete UUID-named folders wherever it
// points: such a root is refused whole, and nothing is deleted or made through it.
TEST_F(SessionStoreTest, ASessionsRootThatIsALinkIsRefusedAndNothingThroughItIsDeleted) {
  const fs::path elsewhere = tempRoot_ / "elsewhere";
  // Has the very kind of name the purge deletes, so it would be lost if the link were followed.
  const fs::path theirs = elsewhere / "0F8FAD5B-D9CB-469F-A165-70867728950E";
  fs::create_directories(theirs);
  std::ofstream(theirs / "work.txt") << "not ours";
  fs::create_directory_symlink(elsewhere, root_);

  // Written out instead of EXPECT_THROW because the error's code and message are checked as well.
  try {
    openStore();
    ADD_FAILURE() << "a linked sessions root was used";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.code(), G_FILE_ERROR_LOOP);
    EXPECT_NE(std::string(error.what()).find("“" + root_.string() + "”: it is a symbolic link"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(readFile(theirs / "work.txt"), "not ours");
  // The UUID folder is still the single entry, so no new session folder was made through the link
  // either.
  EXPECT_EQ(namesIn(elsewhere), std::set<std::string>{theirs.filename().string()});
  EXPECT_TRUE(fs::is_symlink(root_));
}

TEST_F(SessionStoreTest, OpeningFailsWhenTheRootIsAFile) {
  std::ofstream(tempRoot_ / "file") << "x";
  // First a parent of the root is a plain file, then the root itself is one. In neither case can
  // the session folder be created.
  EXPECT_THROW(SessionStore(tempRoot_ / "file" / "Sessions"), SystemError);
  EXPECT_THROW(SessionStore(tempRoot_ / "file"), SystemError);
}

TEST_F(SessionStoreTest, RemoveClearAndCleanup) {
  auto store = openStore();
  const auto a = store.addText("a", "main");
  const auto b = store.addText("b", "main");
  // An unknown identifier is ignored without an error, and so it is by discard() below.
  store.remove("UNKNOWN");
  EXPECT_EQ(store.items().size(), 2u);
  store.remove(a.id);
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0].id, b.id);
  // remove() and clear() take notes off the list but leave their files in the session folder;
  // discard() and discardAll() delete the files too.
  EXPECT_TRUE(fs::exists(a.fileURL));
  store.clear();
  EXPECT_TRUE(store.items().empty());
  EXPECT_TRUE(fs::exists(b.fileURL));

  // Discarding takes the files along.
  const auto c = store.addText("c", "main");
  const auto d = store.addText("d", "main");
  const auto e = store.addText("e", "main");
  store.discard("UNKNOWN");
  store.discard(c.id);
  EXPECT_EQ(store.items().size(), 2u);
  EXPECT_FALSE(fs::exists(c.fileURL));
  store.discardAll();
  EXPECT_TRUE(store.items().empty());
  EXPECT_FALSE(fs::exists(d.fileURL));
  EXPECT_FALSE(fs::exists(e.fileURL));
  // What is left belongs to the two notes that were removed or cleared, not discarded.
  EXPECT_EQ(namesIn(store.directory()),
            (std::set<std::string>{a.fileURL.filename(), b.fileURL.filename()}));
  store.cleanup();
  EXPECT_FALSE(fs::exists(store.directory()));
  store.cleanup();  // nothing left to delete: still no error
}

// A float or a drag still using a note's file keeps it after the note left, until the last
// use ends; a note still listed keeps its file whatever its holds do.
TEST_F(SessionStoreTest, HeldFilesOutlastTheirNotesUntilReleased) {
  auto store = openStore();
  const auto floated = store.addText("floated", "main");
  const auto dragged = store.addPNG(kPNG, "Image", "main", 1, 1, std::nullopt);
  const auto listed = store.addText("listed", "main");
  // Two holds on one file are counted separately: the file may go once both have ended.
  auto floatHold = store.hold(floated);
  auto secondHold = store.hold(floated);
  auto dragHold = store.hold(dragged);
  auto listedHold = store.hold(listed);

  store.discard(floated.id);
  // Thirty further notes fill the list and so push out the held picture and the note called
  // "listed".
  for (int i = 0; i < int(SessionStore::capacity); ++i) {  // the picture leaves by capacity
    store.addText("filler " + std::to_string(i), "main");
  }
  EXPECT_TRUE(fs::exists(floated.fileURL));
  EXPECT_TRUE(fs::exists(dragged.fileURL));
  floatHold.release();
  EXPECT_TRUE(fs::exists(floated.fileURL));
  // Moving passes the hold on and does not add one, so a single release afterwards ends the last
  // use and the file goes.
  NoteFileHold moved = std::move(secondHold);
  moved.release();
  EXPECT_FALSE(fs::exists(floated.fileURL));
  // Assigning an empty hold over an active one releases it, just as release() does.
  dragHold = NoteFileHold();
  EXPECT_FALSE(fs::exists(dragged.fileURL));

  auto kept = store.addText("kept", "main");
  // A hold on a note that is still in the list: ending it must not delete the file.
  store.hold(kept).release();
  EXPECT_TRUE(fs::exists(kept.fileURL));
  listedHold.release();  // "listed" left by capacity meanwhile, held: it goes now
  EXPECT_FALSE(fs::exists(listed.fileURL));
  EXPECT_EQ(namesIn(store.directory()).size(), SessionStore::capacity);
}

// The application's store deletes on a thread of its own: the same rules, files gone once
// finished, and never the newest copy's. One that cannot be deleted holds up none after it.
TEST_F(SessionStoreTest, BackgroundDeletionsFollowTheSameRules) {
  auto store = openStore();
  // From here on a deletion may still be waiting when discard() or an add returns, so
  // finishDeletions() has to come before checks on the files.
  store.deleteFilesInBackground();
  const std::string picture = kPNG + repeated("noise", 1 << 16);
  const auto first = store.addPNG(picture, "Image", "main", 1, 1, std::nullopt);
  const auto second = store.addPNG(picture, "Image", "main", 1, 1, std::nullopt);
  const auto third = store.addPNG(picture, "Image", "main", 1, 1, std::nullopt);
  store.finishDeletions();
  // The same rule as without the thread: adding the third copy hands it the second one's file and
  // lets the first one's go.
  EXPECT_FALSE(fs::exists(first.fileURL));
  EXPECT_TRUE(fs::exists(second.fileURL));  // handed down to the newest copy
  EXPECT_EQ(readFile(third.fileURL), picture);

  const auto text = store.addText("swapped for a folder", "main");
  fs::remove(text.fileURL);
  // A folder now stands where the note's file was, and the deletion meant for a file fails on it.
  // It must stay, and the deletions of the other files must still be carried out.
  fs::create_directory(text.fileURL);
  // Keeps the newest picture's file through discardAll(). The file it had taken over is not
  // covered by this hold and is deleted.
  auto hold = store.hold(third);
  store.discardAll();
  store.finishDeletions();
  EXPECT_TRUE(fs::is_directory(text.fileURL));
  EXPECT_FALSE(fs::exists(second.fileURL));
  EXPECT_EQ(readFile(third.fileURL), picture);
  hold.release();
  store.finishDeletions();
  EXPECT_FALSE(fs::exists(third.fileURL));

  // Deletions still waiting at the end go with the folder.
  for (int i = 0; i < 20; ++i) {
    store.discard(store.addText("note " + std::to_string(i), "main").id);
  }
  // No finishDeletions() first, on purpose: cleanup() has to cope with deletions still in the
  // queue and remove the folder all the same.
  store.cleanup();
  EXPECT_FALSE(fs::exists(store.directory()));
}

// Makes new files impossible in the session folder. Root ignores permissions, so there the
// folder is replaced by a plain file.
void makeUnwritable(const fs::path& folder) {
  // Reading and entering stay allowed, so the folder can still be listed, but no entry can be
  // created in it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  // access() reports write permission for root whatever the mode bits say, which selects the
  // second method.
  if (access(folder.c_str(), W_OK) == 0) {
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
  }
}

TEST_F(SessionStoreTest, FailedAddThrowsAndChangesNothing) {
  auto store = openStore();
  const auto kept = store.addText("kept", "main");
  makeUnwritable(store.directory());
  EXPECT_THROW(store.addText("new note", "main"), SystemError);
  EXPECT_THROW(store.addPNG(kPNG, "t", "main", 1, 1, std::nullopt), SystemError);
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0], kept);
  // Under root the folder has become a plain file and cannot be listed, so the check for leftover
  // files is limited to the other case.
  if (fs::is_directory(store.directory())) {
    EXPECT_EQ(namesIn(store.directory()), std::set<std::string>{kept.fileURL.filename()});
  }
}

// A file-size limit makes the write stop part way, as a full disk would.
class FileSizeLimit {
 public:
  // The signal has to be ignored before the limit is set, since the default action of SIGXFSZ ends
  // the process; when ignored, the write fails with an error instead. Lowering the soft limit
  // alone lets the destructor raise it again without privileges. The limit covers the whole
  // process, so keep the object's scope short.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit first and the handler second, so there is no moment when the low limit is
  // in force with the default signal action.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

// The message of a failed write, which must name the note's file and not the temporary one.
std::string writeFailure(const std::function<void()>& action) {
  // The message is copied into the returned string before the exception object goes. An empty
  // result makes the callers' searches fail too.
  try {
    action();
  } catch (const SystemError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no SystemError thrown";
  return {};
}

TEST_F(SessionStoreTest, WriteCutShortLeavesNoPartialFileAndNamesTheNote) {
  auto store = openStore();
  const auto kept = store.addText("kept", "main");
  const auto before = namesIn(store.directory());
  // Below the 65536 bytes allowed for a text, so it passes validation, and far above the 4096-byte
  // limit, so the write itself fails.
  const std::string bigText(60000, 'w');
  const std::string bigImage = kPNG + std::string(60000, 'p');
  const auto folder = store.directory().string() + "/";
  const std::string stamp = "Brindlet-" + formatDateAndTime(kNow) + ".png";
  {
    FileSizeLimit limit(4096);
    const std::string text = writeFailure([&] { store.addText(bigText, "main"); });
    // The closing quotation mark right after ".txt" is part of the search: the name must end
    // there, with no temporary suffix. The stem is the first 24 letters.
    EXPECT_NE(text.find(folder + std::string(24, 'w') + "-" + hhmmss() + ".txt”"),
              std::string::npos)
        << text;
    const std::string image =
        writeFailure([&] { store.addPNG(bigImage, "t", "main", 1, 1, std::nullopt); });
    EXPECT_NE(image.find(folder + stamp + "”"), std::string::npos) << image;
    // An edit that fails must leave the old text intact, which is checked after the limit is
    // lifted.
    const std::string update = writeFailure([&] { store.updateText(kept.id, bigText); });
    EXPECT_NE(update.find(kept.fileURL.string() + "”"), std::string::npos) << update;
    // Prepared off the main thread: the failure waits for the commit, which knows the name.
    auto prepared = SessionStore::preparePNG(store.directory(), bigImage);
    const std::string committed =
        writeFailure([&] { store.commitPNG(prepared, "t", "main", 1, 1, std::nullopt); });
    EXPECT_NE(committed.find(folder + stamp + "”"), std::string::npos) << committed;
  }
  // The same names as before, so neither a cut-off note nor a temporary file was left behind.
  EXPECT_EQ(namesIn(store.directory()), before);
  EXPECT_EQ(readFile(kept.fileURL), "kept");
  ASSERT_EQ(store.items().size(), 1u);
  EXPECT_EQ(store.items()[0], kept);
}

// A picture prepared off the main thread and committed becomes exactly the note addPNG makes of
// the same bytes at that moment, under the store's rules as they stand at the commit.
TEST_F(SessionStoreTest, PreparedPicturesCommitLikeAddPNG) {
  auto store = openStore();
  // A root of its own: opening a store purges the other session folders under its root.
  SessionStore direct(tempRoot_ / "Direct", [this] { return now_; });
  const std::string stamp = "Brindlet-" + formatDateAndTime(kNow);
  auto prepared = SessionStore::preparePNG(store.directory(), kPNG);
  EXPECT_EQ(prepared.contentHash(), SessionStore::contentHash(kPNG));
  // The prepared file already lies in the session folder it was made for; a commit to another
  // session's store is refused, as the next test shows.
  EXPECT_EQ(prepared.file().parent_path(), store.directory());
  const auto added = direct.addPNG(kPNG, "Pasted", "0", 640, 480, "Quarterly: report");
  // The list changed meanwhile: the same picture was added directly.
  const auto earlier = store.addPNG(kPNG, "Earlier", "0", 640, 480, std::nullopt);
  const auto note = store.commitPNG(prepared, "Pasted", "0", 640, 480, "Quarterly: report");

  EXPECT_EQ(note.fileURL.filename(), added.fileURL.filename());
  EXPECT_EQ(readFile(note.fileURL), readFile(added.fileURL));
  EXPECT_EQ(note.contentHash, added.contentHash);
  // Compares field by field, as identifiers and folders differ between the two stores. The outer
  // parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ((std::tuple{note.title, note.display, note.width, note.height, note.kind()}),
            (std::tuple{added.title, added.display, added.width, added.height, added.kind()}));
  ASSERT_EQ(store.items().size(), 1u);  // the duplicate rule applied at the commit
  EXPECT_EQ(store.items()[0].id, note.id);
  // The replaced note's file is still there, handed to the committed one as with any duplicate.
  EXPECT_EQ(namesIn(store.directory()),
            (std::set<std::string>{earlier.fileURL.filename(), "Quarterly report.png"}));
  EXPECT_EQ(earlier.fileURL.filename(), stamp + ".png");

  // At capacity the oldest note goes, as for any add.
  for (int i = 0; store.items().size() < SessionStore::capacity; ++i) {
    store.addText("filler " + std::to_string(i), "main");
  }
  auto last = SessionStore::preparePNG(store.directory(), kPNG + "last");
  store.commitPNG(last, "t", "main", 1, 1, std::nullopt);
  EXPECT_EQ(store.items().size(), SessionStore::capacity);
  EXPECT_NE(store.items().front().id, note.id);
  // After the commit the file belongs to the note, and the prepared object no longer names one
  // that it could delete.
  EXPECT_TRUE(last.file().empty());
}

TEST_F(SessionStoreTest, PreparedPicturesThatAreNotCommittedLeaveNoFile) {
  auto store = openStore();
  const auto before = namesIn(store.directory());
  {
    auto abandoned = SessionStore::preparePNG(store.directory(), kPNG);
    EXPECT_TRUE(fs::exists(abandoned.file()));
  }
  EXPECT_EQ(namesIn(store.directory()), before);

  auto jpeg = SessionStore::preparePNG(store.directory(), "\xFF\xD8\xFF\xE0 not a PNG");
  // Content without the PNG signature is not written at all, and the refusal waits for the commit.
  EXPECT_TRUE(jpeg.file().empty());
  EXPECT_EQ(storeErrorOf([&] { store.commitPNG(jpeg, "t", "main", 1, 1, std::nullopt); }),
            StoreError::Kind::invalidImage);

  // Prepared for another session's folder: refused, and its file goes.
  SessionStore other(tempRoot_ / "Other", [this] { return now_; });
  auto foreign = SessionStore::preparePNG(other.directory(), kPNG);
  // Copied before the commit because the prepared object may give up its path there, and the check
  // below needs it.
  const auto foreignFile = foreign.file();
  EXPECT_EQ(storeErrorOf([&] { store.commitPNG(foreign, "t", "main", 1, 1, std::nullopt); }),
            StoreError::Kind::invalidConfiguration);
  EXPECT_FALSE(fs::exists(foreignFile));
  EXPECT_TRUE(store.items().empty());
  EXPECT_EQ(namesIn(store.directory()), before);
}

}  // namespace
}  // namespace brindlet
