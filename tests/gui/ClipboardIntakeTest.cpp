// Clipboard intake on the real CLIPBOARD (xclip as the other application) and on the
// in-process named pasteboard.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ClipboardClients.h"
#include "ClipboardIntake.h"
#include "GuiTestSupport.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "Pasteboard.h"
#include "TemporaryFolder.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

using testing::Bytes;

PixelSize dataURISize(const std::string& uri) {
  const std::string prefix = "data:image/png;base64,";
  if (uri.rfind(prefix, 0) != 0) {
    return {};
  }
  gsize length = 0;
  guchar* png = g_base64_decode(uri.c_str() + prefix.size(), &length);
  auto size = pngSize(Bytes(png, png + length));
  g_free(png);
  return size.value_or(PixelSize{});
}

class ClipboardIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasteboard = makeGeneralPasteboard();
    testing::spin(0.2);  // owner changes left over from earlier tests
    intake = std::make_unique<ClipboardIntake>(*pasteboard);
    intake->onImage = [this](ClipboardIntake::Payload payload) {
      payloads.push_back(std::move(payload));
    };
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
    EXPECT_EQ(dataURISize(payload.thumbnailDataURI),
              *thumbnailSize(c.width, c.height, kThumbnailMaxEdge));
    EXPECT_EQ(payload.title.substr(0, payload.title.find(' ')),
              std::to_string(c.width) + "×" + std::to_string(c.height));
  }
  std::size_t before = payloads.size();
  auto text = offer(Bytes{'t', 'e', 'x', 't'}, "UTF8_STRING");
  testing::spin(1.2);
  EXPECT_EQ(payloads.size(), before);
  // The text change was looked at once and marked as seen.
  EXPECT_EQ(intake->clipboardCount(), pasteboard->changeCount());
}

TEST_F(ClipboardIntakeTest, ImageOnTheClipboardBeforeStartIsLeftAlone) {
  auto first = offer(testing::encodedPicture(20, 20, "png"), "image/png");
  intake->start();
  testing::spin(1.2);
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
  testing::spin(1.5);  // the owner changes of our writes arrive and polls run
  EXPECT_TRUE(payloads.empty());
  pasteboard->clearContents();
  pasteboard->writeText("copied note");
  intake->setClipboardCount(pasteboard->changeCount());
  testing::spin(1.0);
  EXPECT_TRUE(payloads.empty());
  // Someone else's copy right after is still collected.
  auto owner = offer(testing::encodedPicture(41, 41, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].width, 41);
}

TEST_F(ClipboardIntakeTest, BombAndGarbageAreSkippedAndTheNextImageIsTaken) {
  intake->start();
  auto bomb = offer(testing::pngBomb(60000, 60000), "image/png");
  testing::spin(1.5);
  auto garbage = offer(Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}, "image/png");
  testing::spin(1.5);
  EXPECT_TRUE(payloads.empty());
  auto fine = offer(testing::encodedPicture(12, 34, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].height, 34);
}

TEST_F(ClipboardIntakeTest, TitleNamesTheFrontmostApplication) {
  intake = std::make_unique<ClipboardIntake>(*pasteboard, [] {
    return std::optional<ApplicationIdentity>(
        ApplicationIdentity{std::nullopt, "brindlet-test-viewer", "Brindlet-Test-Viewer"});
  });
  intake->onImage = [this](ClipboardIntake::Payload payload) {
    payloads.push_back(std::move(payload));
  };
  intake->start();
  auto owner = offer(testing::encodedPicture(10, 10, "png"), "image/png");
  ASSERT_TRUE(waitForPayloads(1));
  EXPECT_EQ(payloads[0].title.substr(0, payloads[0].title.find(" · ")), "Brindlet-Test-Viewer");
}

class NamedPasteboardIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    intake.onImage = [this](ClipboardIntake::Payload payload) {
      payloads.push_back(std::move(payload));
    };
  }
  // Copies as another application would, and waits until the intake has looked at it.
  void copyImage(const Bytes& png) {
    smoke->clearContents();
    smoke->writePNG(png);
    EXPECT_TRUE(testing::runUntil([&] { return intake.clipboardCount() == smoke->changeCount(); }));
  }

  std::unique_ptr<Pasteboard> smoke = makeNamedPasteboard(kSmokePasteboardName);
  ClipboardIntake intake{*smoke};
  std::vector<ClipboardIntake::Payload> payloads;
};

TEST_F(NamedPasteboardIntakeTest, StopWhileDecodingVoidsTheResultEvenAfterARestart) {
  intake.start();
  copyImage(testing::encodedPicture(3000, 2000, "png", true));
  testing::spin(0.05);  // the read is answered and the decoding starts
  intake.stop();
  intake.start();
  testing::spin(2.5);
  EXPECT_TRUE(payloads.empty());
  copyImage(testing::encodedPicture(8, 8, "png"));
  ASSERT_TRUE(testing::runUntil([&] { return !payloads.empty(); }));
  EXPECT_EQ(payloads[0].width, 8);
}

TEST_F(NamedPasteboardIntakeTest, LargestImageIsAcceptedAtExactlyTheLimit) {
  intake.start();
  Bytes largest = testing::pngOfExactSize(ClipboardIntake::kMaxImageBytes);
  Bytes tooLarge = largest;
  tooLarge.push_back(0);  // after IEND; refused before anything reads it
  copyImage(tooLarge);
  testing::spin(1.2);
  EXPECT_TRUE(payloads.empty());
  copyImage(largest);
  ASSERT_TRUE(testing::runUntil([&] { return !payloads.empty(); }, 15));
  EXPECT_EQ(payloads[0].width, 16);
}

TEST_F(NamedPasteboardIntakeTest, DestroyedIntakeDeliversNothing) {
  auto own = std::make_unique<ClipboardIntake>(*smoke);
  bool delivered = false;
  own->onImage = [&](ClipboardIntake::Payload) { delivered = true; };
  own->start();
  smoke->clearContents();
  smoke->writePNG(testing::encodedPicture(2000, 2000, "png", true));
  ASSERT_TRUE(testing::runUntil([&] { return own->clipboardCount() == smoke->changeCount(); }));
  testing::spin(0.05);
  own.reset();
  testing::spin(2);
  EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace brindlet
