// Notes from the desktop as the shell takes them: collected selections, dropped payloads and
// text recognition, in an in-process delegate with the real interface page.

#include <gtest/gtest.h>

#include <filesystem>

#include "ClipboardNotes.h"
#include "DispatchTestDelegate.h"
#include "DroppedPayload.h"
#include "NativeTexts.h"
#include "Pasteboard.h"
#include "StoreError.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::DelegateHarness;
using testing::runUntil;

class DesktopNotesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.startFan()); }

  std::string localized(const TextPair& pair) {
    return harness.delegate().presentation().label(pair.english, pair.chinese);
  }

  DelegateHarness harness;
};

TEST_F(DesktopNotesTest, ACollectedSelectionIsStoredUntrimmedAndPeeksOrIsRefusedWithAnError) {
  auto& delegate = harness.delegate();
  delegate.fan().collapse();
  delegate.textCollection().pinSelection("  picked up\n");
  ASSERT_EQ(harness.store().items().size(), 1u);
  EXPECT_EQ(harness.store().items().front().text, "  picked up\n");
  EXPECT_TRUE(delegate.state().expanded()) << "the arrival peeks";
  EXPECT_FALSE(delegate.state().lastError().has_value());

  for (const std::string& refused : {std::string(" \n\t "), std::string(65537, 'x')}) {
    delegate.bridge().clearLastError();
    delegate.textCollection().pinSelection(refused);
    EXPECT_EQ(harness.store().items().size(), 1u);
    EXPECT_EQ(delegate.state().lastError(),
              delegate.presentation().localizedError(StoreError::invalidText()));
  }
}

TEST_F(DesktopNotesTest, EachDroppedPayloadIsStoredOnItsOwnAndTheFanPeeksOnce) {
  auto& delegate = harness.delegate();
  delegate.fan().collapse();
  std::vector<DroppedPayload> payloads;
  payloads.push_back({DroppedText{"dropped words"}});
  payloads.push_back({DroppedImage{"not a png", "Broken", std::nullopt, 10, 10, "", nullptr}});
  payloads.push_back({DroppedImage{testing::pngBytes(8, 6), "Photo", "holiday", 8, 6,
                                   "data:image/png;base64,AA", nullptr}});
  delegate.drops().handleDroppedPayloads(payloads);

  const auto items = harness.store().items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "dropped words");
  EXPECT_EQ(items[1].fileURL.filename().string(), "holiday.png");
  EXPECT_EQ(delegate.previews().cached(items[1].fileURL), "data:image/png;base64,AA");
  EXPECT_EQ(delegate.state().lastError(),
            delegate.presentation().localizedError(StoreError::invalidImage()));
  EXPECT_TRUE(delegate.state().expanded());
  EXPECT_FALSE(delegate.state().dropArmed());
}

TEST_F(DesktopNotesTest, RecognitionAnswersTheSenderAndSkipsTextNotes) {
  auto& fan = harness.fan();
  const auto text = harness.store().addText("nothing to read", "main");
  const auto image =
      harness.store().addPNG(testing::pngBytes(40, 20), "Gone", "main", 40, 20, std::nullopt);
  std::filesystem::remove(image.fileURL);
  harness.record(fan);
  harness.post(fan, {{"type", "ocr"}, {"id", text.id}});
  harness.post(fan, {{"type", "ocr"}, {"id", image.id}});

  const auto reply = harness.waitForReceived(fan, "ocrResult", 60);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ((*reply)["id"], image.id);
  EXPECT_EQ((*reply)["text"], "");
  EXPECT_EQ((*reply)["error"], localized(texts::ocrFailed));
  EXPECT_EQ(harness.receivedOfType(fan, "ocrResult").size(), 1u) << "a text note sends nothing";
}

TEST_F(DesktopNotesTest, ARecognitionAnswerReachesOnlyThePageThatAsked) {
  auto& fan = harness.fan();
  auto& bridge = harness.delegate().bridge();
  const auto image =
      harness.store().addPNG(testing::pngBytes(40, 20), "Gone", "main", 40, 20, std::nullopt);
  std::filesystem::remove(image.fileURL);
  harness.record(fan);
  // Handed over directly, so nothing else runs between the steps.
  const json ocr{{"type", "ocr"}, {"id", image.id}};
  bridge.receiveMessage(fan, ocr, true);
  // Before the answer, the view goes and a new page is ready at the same address.
  bridge.detach(fan);
  bridge.attach(fan, SenderRole::fan);
  bridge.markReady(fan);
  bridge.receiveMessage(fan, ocr, true);

  // One worker answers in order: the second answer comes after the first.
  ASSERT_TRUE(harness.waitForReceived(fan, "ocrResult", 60).has_value());
  testing::spin(0.3);  // a fixed wait: a second answer must not come
  EXPECT_EQ(harness.receivedOfType(fan, "ocrResult").size(), 1u);
}

TEST_F(DesktopNotesTest, AnImageCopiedElsewhereBecomesANoteButOurOwnCopiesDoNot) {
  auto& delegate = harness.delegate();
  auto& clipboard = delegate.clipboard();
  clipboard.configureClipboardIntake();
  ASSERT_TRUE(clipboard.collecting()) << "images are collected by default";
  const auto png = testing::pngBytes(30, 20);
  const std::vector<std::uint8_t> bytes(png.begin(), png.end());

  // Our own copy first, written the way every concern writes: the intake must leave it alone.
  clipboard.writePNG(bytes);
  testing::spin(1.5);  // a fixed wait: our own write must not become a note
  EXPECT_TRUE(harness.store().items().empty());

  // Another application's copy (the same bytes, a new change).
  clipboard.pasteboard().clearContents();
  clipboard.pasteboard().writePNG(bytes);
  ASSERT_TRUE(runUntil([&] { return !harness.store().items().empty(); }, 10));
  const auto note = harness.store().items().front();
  EXPECT_EQ(note.kind(), "image");
  EXPECT_EQ(note.width, 30);
  EXPECT_TRUE(delegate.previews().cached(note.fileURL).has_value());
  EXPECT_TRUE(delegate.state().expanded());
}

}  // namespace
}  // namespace brindlet
