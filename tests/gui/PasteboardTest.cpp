// The general pasteboard against a second X client (xclip), and the in-process named one.

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "ClipboardClients.h"
#include "GuiTestSupport.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "Pasteboard.h"
#include "SelectionTransfer.h"
#include "TemporaryFolder.h"

namespace brindlet {
namespace {

using testing::Bytes;

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return testing::offers(list, item);
}

class PasteboardTest : public ::testing::Test {
 protected:
  std::optional<PasteboardImage> readImage(Pasteboard& pasteboard) {
    bool answered = false;
    std::optional<PasteboardImage> result;
    pasteboard.readImage([&](std::optional<PasteboardImage> image) {
      answered = true;
      result = std::move(image);
    });
    EXPECT_TRUE(testing::runUntil([&] { return answered; }));
    return result;
  }

  std::optional<std::string> readText(Pasteboard& pasteboard) {
    bool answered = false;
    std::optional<std::string> result;
    pasteboard.readText([&](std::optional<std::string> text) {
      answered = true;
      result = std::move(text);
    });
    EXPECT_TRUE(testing::runUntil([&] { return answered; }));
    return result;
  }

  // Offers bytes through xclip; settles so later owner changes belong to the test.
  std::unique_ptr<testing::ClipboardOwner> offer(Pasteboard& pasteboard, const Bytes& bytes,
                                                 const std::string& type) {
    auto owner = testing::offerOnClipboard(folder.path() / ("offer-" + std::to_string(++offers)),
                                           bytes, type, [&] { return pasteboard.changeCount(); });
    EXPECT_TRUE(owner);
    // The offer's owner changes are counted before the test goes on: the count rests.
    EXPECT_TRUE(testing::runUntilSteady([&] { return pasteboard.changeCount(); }, 0.1));
    return owner;
  }

  std::vector<std::string> offeredTargets() { return testing::offeredTargets(folder.path()); }

  testing::TemporaryFolder folder{"brindlet-pasteboard"};
  int offers = 0;
};

TEST_F(PasteboardTest, CountsOtherClientsOnceAndOurOwnWritesAtOnce) {
  auto pasteboard = makeGeneralPasteboard();
  long start = pasteboard->changeCount();
  auto owner = offer(*pasteboard, Bytes{'h', 'i'}, "UTF8_STRING");
  testing::runUntil([&] { return pasteboard->changeCount() == start + 1; }, 10);
  EXPECT_EQ(pasteboard->changeCount(), start + 1);
  EXPECT_EQ(readText(*pasteboard), "hi");

  pasteboard->clearContents();
  pasteboard->writeText("ours");
  EXPECT_EQ(pasteboard->changeCount(), start + 3);
  // The owner changes our writes caused arrive later and are not counted again.
  testing::spin(0.5);  // a fixed wait: the owner changes of our writes must not be counted again
  EXPECT_EQ(pasteboard->changeCount(), start + 3);
  EXPECT_EQ(readText(*pasteboard), "ours");
}

TEST_F(PasteboardTest, WritingTextOffersOnlyText) {
  auto pasteboard = makeGeneralPasteboard();
  pasteboard->writePNG(testing::encodedPicture(8, 8, "png"));
  pasteboard->clearContents();
  pasteboard->writeText("grüße");
  auto targets = offeredTargets();
  EXPECT_TRUE(contains(targets, "UTF8_STRING"));
  for (const auto& target : targets) {
    EXPECT_EQ(target.rfind("image/", 0), std::string::npos) << target;
  }
  auto text = testing::readClipboard("UTF8_STRING", folder.path());
  ASSERT_TRUE(text);
  EXPECT_EQ(testing::asText(*text), "grüße");
  EXPECT_FALSE(readImage(*pasteboard));
}

TEST_F(PasteboardTest, WritingAnImageOffersPngAndTiffToOtherClients) {
  auto pasteboard = makeGeneralPasteboard();
  Bytes png = testing::encodedPicture(300, 200, "png");
  pasteboard->clearContents();
  pasteboard->writePNG(png);
  auto targets = offeredTargets();
  EXPECT_TRUE(contains(targets, "image/png"));
  EXPECT_TRUE(contains(targets, "image/tiff"));
  EXPECT_FALSE(contains(targets, "UTF8_STRING"));

  EXPECT_EQ(testing::readClipboard("image/png", folder.path()), png);
  auto tiff = testing::readClipboard("image/tiff", folder.path());
  ASSERT_TRUE(tiff);
  EXPECT_EQ(std::string(tiff->begin(), tiff->begin() + 2), "II");
  auto decoded = Image::decode(*tiff);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 300);
  EXPECT_EQ(decoded->height(), 200);

  // Bytes that are not a PNG get no TIFF form.
  pasteboard->clearContents();
  pasteboard->writePNG(Bytes{'n', 'o', 'p', 'e'});
  targets = offeredTargets();
  EXPECT_TRUE(contains(targets, "image/png"));
  EXPECT_FALSE(contains(targets, "image/tiff"));

  // Another client's copy replaces ours.
  auto owner = offer(*pasteboard, Bytes{'x'}, "UTF8_STRING");
  EXPECT_FALSE(readImage(*pasteboard));
}

TEST_F(PasteboardTest, ReadsTheImageFormsOtherClientsOffer) {
  auto pasteboard = makeGeneralPasteboard();
  for (const char* format : {"png", "tiff", "jpeg", "webp", "bmp"}) {
    SCOPED_TRACE(format);
    Bytes bytes = testing::encodedPicture(64, 48, format);
    std::string type = std::string("image/") + format;
    auto owner = offer(*pasteboard, bytes, type);
    auto image = readImage(*pasteboard);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->type, type);
    EXPECT_EQ(image->bytes, bytes);
  }
  auto textOwner = offer(*pasteboard, Bytes{'t'}, "UTF8_STRING");
  EXPECT_FALSE(readImage(*pasteboard));
}

TEST_F(PasteboardTest, AFileURLIsOfferedAsAUriListAndNeverAsAnImage) {
  const auto file = folder.path() / "saved image.png";
  auto general = makeGeneralPasteboard();
  general->writePNG(testing::encodedPicture(8, 8, "png"));
  long count = general->changeCount();
  general->clearContents();
  general->writeFileURL(file.string());
  EXPECT_EQ(general->changeCount(), count + 2);
  auto targets = offeredTargets();
  EXPECT_TRUE(contains(targets, "text/uri-list"));
  for (const auto& target : targets) {
    EXPECT_EQ(target.rfind("image/", 0), std::string::npos) << target;
  }
  auto uris = testing::readClipboard("text/uri-list", folder.path());
  ASSERT_TRUE(uris);
  EXPECT_EQ(testing::asText(*uris),
            "file://" + (folder.path() / "saved%20image.png").string() + "\r\n");
  EXPECT_FALSE(readImage(*general));

  auto smoke = makeNamedPasteboard(kSmokePasteboardName);
  smoke->writePNG(testing::encodedPicture(8, 8, "png"));
  smoke->clearContents();
  smoke->writeFileURL(file.string());
  EXPECT_EQ(smoke->changeCount(), 3);
  EXPECT_FALSE(readImage(*smoke));
}

// Large contents come in pieces (INCR); past the largest image we take, the read stops.
TEST_F(PasteboardTest, LargeImagesArriveWholeUpToTheLimitAndNothingBeyondIt) {
  auto pasteboard = makeGeneralPasteboard();
  struct Case {
    std::size_t size;
    bool read;
  };
  for (const Case& c :
       {Case{20'000'000, true}, Case{kMaxImageBytes, true}, Case{kMaxImageBytes + 1, false}}) {
    SCOPED_TRACE(c.size);
    Bytes bytes(c.size);
    for (std::size_t i = 0; i < bytes.size(); i += 4093) {
      bytes[i] = std::uint8_t(i / 4093);  // so a piece out of place shows
    }
    auto owner = offer(*pasteboard, bytes, "image/png");
    bool answered = false;
    std::optional<PasteboardImage> image;
    pasteboard->readImage([&](std::optional<PasteboardImage> result) {
      answered = true;
      image = std::move(result);
    });
    ASSERT_TRUE(testing::runUntil([&] { return answered; }, 60));
    ASSERT_EQ(image.has_value(), c.read);
    if (image) {
      EXPECT_EQ(image->type, "image/png");
      EXPECT_TRUE(image->bytes == bytes);
    }
  }
}

// An owner that sends a small piece whenever asked, so it is never silent for long, and never
// ends: the read ends at its deadline for the whole transfer.
TEST_F(PasteboardTest, AReadOfAnOwnerThatNeverFinishesEndsAtItsDeadline) {
  SelectionRequest request;
  request.displayName = gdk_display_get_name(gdk_display_get_default());
  request.selection = "CLIPBOARD";
  request.target = "image/png";
  request.maxBytes = kMaxImageBytes;
  request.idleSeconds = 5;
  request.wholeSeconds = 2;
  std::future<bool> read;
  // Declared after the read: on a failure it goes first, and the read then ends idle.
  testing::ChildProcess trickler({BRINDLET_TRICKLING_OWNER, "--every", "0.2"});
  ASSERT_TRUE(testing::runUntil([&] { return contains(offeredTargets(), "image/png"); }));
  const auto started = std::chrono::steady_clock::now();
  read = std::async(std::launch::async, [&] { return readSelection(request).has_value(); });
  ASSERT_TRUE(testing::runUntil(
      [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15))
      << "the read is still going";
  EXPECT_FALSE(read.get());
  // Not refused early: it ended at the deadline.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(PasteboardTest, NamedPasteboardKeepsToItselfAndCountsLikeTheGeneralOne) {
  auto general = makeGeneralPasteboard();
  auto smoke = makeNamedPasteboard(kSmokePasteboardName);
  // The last test's xclip leaving: its owner changes have come once the counts rest.
  ASSERT_TRUE(testing::runUntilSteady(
      [&] {
        return std::pair{general->changeCount(), smoke->changeCount()};
      },
      0.3));
  long generalCount = general->changeCount();
  EXPECT_EQ(smoke->changeCount(), 0);
  EXPECT_FALSE(readImage(*smoke));

  Bytes png = testing::encodedPicture(10, 10, "png");
  smoke->clearContents();
  smoke->writePNG(png);
  EXPECT_EQ(smoke->changeCount(), 2);
  auto image = readImage(*smoke);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->type, "image/png");
  EXPECT_EQ(image->bytes, png);
  EXPECT_EQ(readText(*smoke), std::nullopt);

  smoke->clearContents();
  smoke->writeText("note");
  EXPECT_EQ(readText(*smoke), "note");
  EXPECT_FALSE(readImage(*smoke));
  testing::spin(0.2);  // a fixed wait: these writes must not count on the general one
  EXPECT_EQ(general->changeCount(), generalCount);

  // A read still pending when the pasteboard goes away is dropped, not delivered.
  bool answered = false;
  smoke->readText([&](std::optional<std::string>) { answered = true; });
  smoke.reset();
  testing::spin(0.1);  // a fixed wait: a read pending when the pasteboard went must not be answered
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace brindlet
