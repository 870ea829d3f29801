// Clipboard intake on the real CLIPBOARD (xclip as the other application) and on the
// in-process named pasteboard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ClipboardClients.h"
#include "ClipboardIntake.h"
#include "DataURISize.h"
#include "GuiTestSupport.h"
#include "HelperClient.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "Pasteboard.h"
#include "SessionStore.h"
#include "TemporaryFolder.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

using testing::Bytes;
using testing::dataURISize;

// Counts how often the change count is read (an intake at rest must not look at all) and how
// often an image read is started.
class CountingPasteboard final : public Pasteboard {
 public:
  explicit CountingPasteboard(Pasteboard& inner) : inner_(inner) {}
  void clearContents() override { inner_.clearContents(); }
  void writeText(const std::string& text) override { inner_.writeText(text); }
  void writePNG(std::vector<std::uint8_t> png) override { inner_.writePNG(std::move(png)); }
  void writeFileURL(const std::string& path) override { inner_.writeFileURL(path); }
  long changeCount() const override {
    ++reads;
    return inner_.changeCount();
  }
  bool hasOwner() const override { return inner_.hasOwner(); }
  PasteboardObservation observeChanges(std::function<void()> changed) override {
    return inner_.observeChanges(std::move(changed));
  }
  void readText(TextHandler done) override { inner_.readText(std::move(done)); }
  void readImage(ImageHandler done) override {
    ++imageReads;
    inner_.readImage(std::move(done));
  }
  mutable int reads = 0;
  int imageReads = 0;

 private:
  Pasteboard& inner_;
};

class ClipboardIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasteboard = makeGeneralPasteboard();
    // Owner changes left over from earlier tests have arrived once the count rests.
    ASSERT_TRUE(testing::runUntilSteady([&] { return pasteboard->changeCount(); }, 0.2));
    intake = std::make_unique<ClipboardIntake>(*pasteboard, collecting());
  }

  // Callbacks that keep every payload delivered.
  ClipboardIntake::Callbacks collecting() {
    return {
        .onImage =
            [this](ClipboardIntake::Payload payload) { payloads.push_back(std::move(payload)); },
        .prepareNote = {}};
  }

  std::unique_ptr<testing::ClipboardOwner> offer(const Bytes& bytes, const std::string& type) {
    auto owner =
        testing::offerOnClipboard(folder.path() / ("offer-" + std::to_string(++offers)), bytes,
                                  type, [this] { return pasteboard->changeCount(); });
    EXPECT_TRUE(owner) << type;
    return owner;
  }

  bool waitForPayloads(std::size_t count) {
    return testing::runUntil([&] { return payloads.size() >= count; }, 15);
  }

  testing::TemporaryFolder folder{"brindlet-intake"};
  int offers = 0;
  std::unique_ptr<Pasteboard> pasteboard;
  std::unique_ptr<ClipboardIntake> intake;
  std::vector<ClipboardIntake::Payload> payloads;
};

TEST_F(ClipboardIntakeTest, CollectsImagesOfEveryFormAndIgnoresText) {
  intake->start();
  struct Case {
    const char* format;
    int width, height;
  };
  const Case cases[] = {
      {"png", 640, 480}, {"tiff", 300, 200}, {"jpeg", 1200, 900}, {"webp", 50, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::size_t before = payloads.size();
    auto owner = offer(testing::encodedPicture(c.width, c.height, c.format),
                       std::string("image/") + c.format);
    ASSERT_TRUE(waitForPayloads(before + 1));
    const auto& payload = payloads.back();
    EXPECT_EQ(pngSize(payload.pngData), (PixelSize{c.width, c.height}));
    EXPECT_EQ(payload.width, c.width);
    EXPECT_EQ(payload.height, c.height);
    EXPECT_EQ(dataURISize(payload.thumbnailDataURI.value()),
              *thumbnailSize(c.width, c.height, kThumbnailMaxEdge));
    EXPECT_EQ(payload.title.substr(0, payload.title.find(' ')),
              std::to_string(c.width) + "×" + std::to_string(c.height));
  }
  std::size_t before = payloads.size();
  auto text = offer(Bytes{'t', 'e', 'x', 't'}, "UTF8_STRING");
  testing::spin(1.2);  // a fixed wait: a text must not become a picture
  EXPECT_EQ(payloads.size(), before);
  // The text change was looked at once and marked as seen.
  testing::runUntil([&] { return intake->clipboardCount() == pasteboard->changeCount(); }, 10);
  EXPECT_EQ(intake->clipboardCount(), pasteboard->changeCount());
}

TEST_F(ClipboardIntakeTest, ImageOnTheClipboardBeforeStartIsLeftAlone) {
  auto first = offer(testing::encodedPicture(20, 20, "png"), "image/png");
  intake->start();
  testing::spin(1.2);  // a fixed wait: the picture there before the start must not be taken
  EXPECT_TRUE(payloads.empty());
  auto second = offer(testing::encodedPicture(30, 30, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].width, 30);
}

TEST_F(ClipboardIntakeTest, OwnWritesMarkedAsSeenAreNotCollected) {
  intake->start();
  pasteboard->clearContents();
  pasteboard->writePNG(testing::encodedPicture(40, 40, "png"));
  intake->setClipboardCount(pasteboard->changeCount());
  testing::spin(1.5);  // a fixed wait: our own write must not come back
  EXPECT_TRUE(payloads.empty());
  pasteboard->clearContents();
  pasteboard->writeText("copied note");
  intake->setClipboardCount(pasteboard->changeCount());
  testing::spin(1.0);  // a fixed wait: our own write must not come back
  EXPECT_TRUE(payloads.empty());
  // Someone else's copy right after is still collected.
  auto owner = offer(testing::encodedPicture(41, 41, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].width, 41);
}

TEST_F(ClipboardIntakeTest, BombGarbageAndCutPicturesAreSkippedAndTheNextImageIsTaken) {
  intake->start();
  auto bomb = offer(testing::pngBomb(60000, 60000), "image/png");
  testing::spin(1.5);  // pacing: the intake looks at it before the next copy
  auto garbage = offer(Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}, "image/png");
  testing::spin(1.5);  // pacing: the intake looks at it before the next copy
  // The first half of a PNG: its header reads fine, its lower half never arrived.
  Bytes half = testing::encodedPicture(800, 600, "png", /*noise=*/true);
  half.resize(half.size() / 2);
  auto cut = offer(half, "image/png");
  testing::spin(1.5);  // a fixed wait: none of the three must be taken
  EXPECT_TRUE(payloads.empty());
  auto fine = offer(testing::encodedPicture(12, 34, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].height, 34);
}

// An 8 × 8 grey PNG stored interlaced (Adam7), its 79 bytes of rows in one stored deflate block.
Bytes interlacedPng() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  testing::detail::appendBigEndian(header, 8);
  testing::detail::appendBigEndian(header, 8);
  header.insert(header.end(), {8, 0, 0, 0, 1});  // depth 8, grey, deflate, no filter, Adam7
  testing::detail::appendChunk(png, "IHDR", header);
  Bytes data = {0x78, 0x01, 0x01, 79, 0, 0xFF - 79, 0xFF};
  data.insert(data.end(), 79, 0);
  testing::detail::appendBigEndian(data, (79u << 16) | 1u);  // Adler-32 of 79 zeros
  testing::detail::appendChunk(png, "IDAT", data);
  testing::detail::appendChunk(png, "IEND", {});
  return png;
}

// A whole PNG is stored byte for byte as it came, whatever its chunks and layout; one with
// bytes after its end is encoded again.
TEST_F(ClipboardIntakeTest, AWholePngIsKeptAsItCame) {
  Bytes tagged = testing::encodedPicture(300, 200, "png", /*noise=*/true);
  const Bytes end(tagged.end() - 12, tagged.end());
  tagged.resize(tagged.size() - 12);
  testing::detail::appendChunk(tagged, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'k'});
  tagged.insert(tagged.end(), end.begin(), end.end());
  Bytes trailing = testing::encodedPicture(30, 20, "png");
  trailing.push_back(0);
  struct Case {
    const char* name;
    Bytes bytes;
    PixelSize size;
    bool kept;
  };
  const Case cases[] = {{"with a chunk of its own", tagged, {300, 200}, true},
                        {"interlaced", interlacedPng(), {8, 8}, true},
                        {"a byte after its end", trailing, {30, 20}, false}};
  intake->start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = payloads.size();
    auto owner = offer(c.bytes, "image/png");
    ASSERT_TRUE(waitForPayloads(before + 1));
    const auto& payload = payloads.back();
    EXPECT_EQ(payload.pngData == c.bytes, c.kept);
    EXPECT_EQ(pngSize(payload.pngData), c.size);
    EXPECT_EQ((PixelSize{payload.width, payload.height}), c.size);
    EXPECT_EQ(dataURISize(payload.thumbnailDataURI.value()),
              *thumbnailSize(c.size.width, c.size.height, kThumbnailMaxEdge));
  }
}

TEST_F(ClipboardIntakeTest, TitleNamesTheFrontmostApplication) {
  intake = std::make_unique<ClipboardIntake>(*pasteboard, collecting(), [] {
    return std::optional<ApplicationIdentity>(
        ApplicationIdentity{std::nullopt, "brindlet-test-viewer", "Brindlet-Test-Viewer"});
  });
  intake->start();
  auto owner = offer(testing::encodedPicture(10, 10, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].title.substr(0, payloads[0].title.find(" · ")), "Brindlet-Test-Viewer");
}

// The owner quitting is a change with nothing to read. A read then is answered by whoever
// copies next, and that copy's own change reads it again: one copy, two notes.
TEST_F(ClipboardIntakeTest, AnOwnerQuittingStartsNoRead) {
  CountingPasteboard counting(*pasteboard);
  intake = std::make_unique<ClipboardIntake>(counting, collecting());
  intake->start();
  auto owner = offer(testing::encodedPicture(16, 16, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_TRUE(pasteboard->hasOwner());
  const int reads = counting.imageReads;
  const long before = pasteboard->changeCount();
  owner.reset();
  ASSERT_TRUE(testing::runUntil([&] { return intake->clipboardCount() > before; }))
      << "the owner's exit was never looked at";
  EXPECT_FALSE(pasteboard->hasOwner());
  EXPECT_EQ(counting.imageReads, reads);
  // The next copy is read as usual.
  auto next = offer(testing::encodedPicture(17, 17, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(2));
  EXPECT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads.back().width, 17);
}

// An owner that sends its picture a trickle at a time without end, and goes on after it lost
// the clipboard: the copy after it is still taken.
TEST_F(ClipboardIntakeTest, AnOwnerThatNeverFinishesHoldsUpNoLaterCopy) {
  intake->start();
  testing::HelperClient trickler({BRINDLET_TRICKLING_OWNER, "--every", "1"});
  ASSERT_FALSE(trickler.waitForLine("owner ready").empty());
  ASSERT_FALSE(trickler.waitForLine("sending").empty()) << "the intake never asked for it";
  auto next = offer(testing::encodedPicture(12, 34, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].height, 34);
  EXPECT_FALSE(trickler.waitForLine("lost").empty());
}

// Holds the intake's worker inside its job (where the note file is prepared, after decoding)
// until released, so a test acts while the work is certainly in flight.
class WorkerGate {
 public:
  explicit WorkerGate(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~WorkerGate() { release(); }

  ClipboardIntake::NotePreparer preparer() {
    return [this](std::string_view png) {
      entered_ = true;
      opened_.wait();
      auto prepared = std::make_shared<PreparedPNG>(SessionStore::preparePNG(folder_, png));
      files_.push_back(prepared->file());
      return prepared;
    };
  }
  bool waitUntilEntered() {
    return testing::runUntil([&] { return entered_.load(); }, 15);
  }
  void release() {
    if (!released_) {
      released_ = true;
      open_.set_value();
    }
  }
  // The files prepared so far (read once the worker is done with them).
  const std::vector<std::filesystem::path>& files() const { return files_; }

 private:
  std::filesystem::path folder_;
  std::atomic<bool> entered_ = false;
  std::promise<void> open_;
  std::shared_future<void> opened_ = open_.get_future().share();
  bool released_ = false;
  std::vector<std::filesystem::path> files_;
};

class NamedPasteboardIntakeTest : public ::testing::Test {
 protected:
  // An intake of the private pasteboard that keeps every payload delivered.
  std::unique_ptr<ClipboardIntake> collectingIntake(Pasteboard& pasteboard,
                                                    ClipboardIntake::NotePreparer prepare = {}) {
    return std::make_unique<ClipboardIntake>(
        pasteboard, ClipboardIntake::Callbacks{.onImage =
                                                   [this](ClipboardIntake::Payload payload) {
                                                     payloads.push_back(std::move(payload));
                                                   },
                                               .prepareNote = std::move(prepare)});
  }
  // Copies as another application would, and waits until the intake has looked at it.
  void copyImage(const Bytes& png) {
    smoke->clearContents();
    smoke->writePNG(png);
    EXPECT_TRUE(
        testing::runUntil([&] { return intake->clipboardCount() == smoke->changeCount(); }));
  }

  testing::TemporaryFolder folder{"brindlet-intake-files"};
  std::unique_ptr<Pasteboard> smoke = makeNamedPasteboard(kSmokePasteboardName);
  std::vector<ClipboardIntake::Payload> payloads;
  std::unique_ptr<ClipboardIntake> intake = collectingIntake(*smoke);
};

TEST_F(NamedPasteboardIntakeTest, StopWhileDecodingVoidsTheResultEvenAfterARestart) {
  WorkerGate gate(folder.path());
  intake = collectingIntake(*smoke, gate.preparer());
  intake->start();
  copyImage(testing::encodedPicture(300, 200, "png", true));
  ASSERT_TRUE(gate.waitUntilEntered());
  intake->stop();
  intake->start();
  gate.release();
  // Results come back in order: once the next copy is delivered, the first one was dropped.
  copyImage(testing::encodedPicture(8, 8, "png"));
  ASSERT_TRUE(testing::runUntil([&] { return !payloads.empty(); }));
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0].width, 8);
  ASSERT_TRUE(payloads[0].prepared);
  ASSERT_EQ(gate.files().size(), 2u);
  // The dropped result's note file went with it; the delivered one waits for its commit.
  EXPECT_FALSE(std::filesystem::exists(gate.files()[0]));
  EXPECT_TRUE(std::filesystem::exists(gate.files()[1]));
  payloads.clear();
  EXPECT_FALSE(std::filesystem::exists(gate.files()[1]));
}

TEST_F(NamedPasteboardIntakeTest, LargestImageIsAcceptedAtExactlyTheLimit) {
  intake->start();
  Bytes largest = testing::pngOfExactSize(kMaxImageBytes);
  Bytes tooLarge = largest;
  tooLarge.push_back(0);  // after IEND; refused before anything reads it
  copyImage(tooLarge);
  testing::spin(1.2);  // a fixed wait: a picture over the limit must not be taken
  EXPECT_TRUE(payloads.empty());
  copyImage(largest);
  ASSERT_TRUE(testing::runUntil([&] { return !payloads.empty(); }, 15));
  EXPECT_EQ(payloads[0].width, 16);
}

// Data that only looks like a picture is skipped. Results come in order: once the picture
// copied after them is delivered, none of them can be.
TEST_F(NamedPasteboardIntakeTest, NotPicturesAreSkippedAndTheNextImageIsTaken) {
  intake->start();
  for (const auto& [name, bytes] : testing::notPictures()) {
    copyImage(bytes);
  }
  copyImage(testing::encodedPicture(12, 34, "png"));
  ASSERT_TRUE(testing::runUntil([&] { return !payloads.empty(); }, 60));
  for (const auto& payload : payloads) {
    EXPECT_EQ((PixelSize{payload.width, payload.height}), (PixelSize{12, 34}));
  }
}

TEST_F(NamedPasteboardIntakeTest, DestroyedIntakeDeliversNothing) {
  WorkerGate gate(folder.path());
  bool delivered = false;
  auto own = std::make_unique<ClipboardIntake>(
      *smoke,
      ClipboardIntake::Callbacks{.onImage = [&](ClipboardIntake::Payload) { delivered = true; },
                                 .prepareNote = gate.preparer()});
  own->start();
  smoke->clearContents();
  smoke->writePNG(testing::encodedPicture(300, 200, "png", true));
  ASSERT_TRUE(gate.waitUntilEntered());
  // The worker finishes while the intake goes; the main loop has not turned in between, so
  // its result cannot have been delivered.
  gate.release();
  own.reset();
  testing::spin(0.5);  // a fixed wait: the cancelled result must not be delivered
  EXPECT_FALSE(delivered);
  ASSERT_EQ(gate.files().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(gate.files()[0]));
}

// Changes are announced by the pasteboard: nothing is read while nothing changes.
TEST_F(NamedPasteboardIntakeTest, AnIntakeAtRestNeverLooksAtTheClipboard) {
  CountingPasteboard counting(*smoke);
  auto watchedIntake = collectingIntake(counting);
  ClipboardIntake& watched = *watchedIntake;
  watched.start();
  const int afterStart = counting.reads;
  testing::spin(1.6);  // a fixed wait: the intake must not read the clipboard again
  EXPECT_EQ(counting.reads, afterStart);
  smoke->clearContents();
  smoke->writePNG(testing::encodedPicture(12, 12, "png"));
  ASSERT_TRUE(testing::runUntil([&] { return !payloads.empty(); }));
  EXPECT_EQ(payloads.size(), 1u);
  EXPECT_EQ(watched.clipboardCount(), smoke->changeCount());
}

}  // namespace
}  // namespace brindlet
