// The state push, the thumbnail cache and the arrival step, seen from the pages.

#include <gtest/gtest.h>

#include <fstream>

#include "DispatchTestDelegate.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

using nlohmann::json;
using testing::DelegateHarness;
using testing::pngBytes;

class StatePushTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.startFan()); }

  // The notes of the last state the view received.
  json lastItems(WebView& view) {
    const auto states = harness.receivedOfType(view, "state");
    return states.empty() ? json() : states.back()["items"];
  }

  static bool carriesContents(const json& note) {
    return note.contains("text") || note.contains("preview");
  }

  InboxItem addImage(int width, int height, guint32 colour) {
    return harness.store().addPNG(pngBytes(width, height, colour), "image", "main", width, height,
                                  std::nullopt);
  }

  // A note file's thumbnail in the cache, as the intake or a drop leaves it.
  void makeThumbnail(const std::filesystem::path& file) {
    harness.delegate().previews().store(file,
                                        encodeThumbnailDataURI(file.string(), kThumbnailMaxEdge));
  }

  DelegateHarness harness;
};

TEST_F(StatePushTest, OnePushReachesEveryReadyViewAndOnlyTheFanGetsNotes) {
  ASSERT_TRUE(harness.openSettingsView());
  ASSERT_TRUE(harness.openPopupView());
  const auto text = harness.store().addText("first", "main");
  const auto image = addImage(40, 20, 0xff0000ff);
  makeThumbnail(image.fileURL);
  const auto count = static_cast<int>(harness.store().items().size());
  for (auto* view : {&harness.fan(), &harness.settings(), &harness.popup()}) {
    harness.record(*view);
  }

  harness.delegate().statePush().state(false);

  const auto fanStates = harness.receivedOfType(harness.fan(), "state");
  ASSERT_EQ(fanStates.size(), 1u);
  const auto& items = fanStates[0]["items"];
  ASSERT_EQ(static_cast<int>(items.size()), count);
  const auto& textNote = items[count - 2];
  const auto& imageNote = items[count - 1];
  EXPECT_EQ(textNote, (json{{"id", text.id},
                            {"kind", "text"},
                            {"title", text.title},
                            {"text", "first"}}));  // no width or height at all
  EXPECT_EQ(imageNote["kind"], "image");
  EXPECT_EQ(imageNote["width"], 40);
  EXPECT_EQ(imageNote["height"], 20);
  EXPECT_TRUE(imageNote.value("preview", "").starts_with("data:image/png;base64,"));
  EXPECT_FALSE(imageNote.contains("text"));
  EXPECT_EQ(fanStates[0]["count"], count);

  for (auto* view : {&harness.settings(), &harness.popup()}) {
    const auto states = harness.receivedOfType(*view, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["items"], json::array());
    EXPECT_EQ(states[0]["count"], count);
    EXPECT_TRUE(harness.delegate().bridge().sentItems(*view).empty());
  }
}

// Contents travel once per view; "ready" and an edit make them travel again.
TEST_F(StatePushTest, ContentsTravelOnlyUntilTheViewHasSeenThem) {
  const auto kept = harness.store().addText("kept", "main");
  const auto edited = harness.store().addText("before", "main");
  makeThumbnail(addImage(30, 30, 0x00ff00ff).fileURL);
  auto& delegate = harness.delegate();

  harness.record(harness.fan());
  delegate.statePush().state(false);
  delegate.statePush().state(false);
  const auto states = harness.receivedOfType(harness.fan(), "state");
  ASSERT_EQ(states.size(), 2u);
  for (const auto& note : states[0]["items"]) {
    EXPECT_TRUE(carriesContents(note)) << note;
  }
  for (const auto& note : states[1]["items"]) {
    EXPECT_FALSE(carriesContents(note)) << note;
  }

  // An edit: only the edited note's new text travels, to the fan's next state.
  harness.record(harness.fan());
  harness.post(harness.fan(), json{{"type", "updateText"}, {"id", edited.id}, {"text", "after"}});
  for (const auto& note : lastItems(harness.fan())) {
    if (note["id"] == edited.id) {
      EXPECT_EQ(note.value("text", ""), "after");
    } else {
      EXPECT_FALSE(carriesContents(note)) << note;
    }
  }

  // The page posts "ready" again (as after a reload): every note's contents come back.
  harness.record(harness.fan());
  harness.post(harness.fan(), json{{"type", "ready"}});
  const auto items = lastItems(harness.fan());
  ASSERT_EQ(items.size(), harness.store().items().size());
  for (const auto& note : items) {
    EXPECT_TRUE(carriesContents(note)) << note;
  }
  EXPECT_EQ(items[items.size() - 3].value("text", ""), "kept");
  EXPECT_EQ(kept.text, "kept");
}

// A push never makes a thumbnail: a missing one is made on a worker and goes out with the push
// that follows, and the note counts as seen by the page only once its thumbnail went out.
TEST_F(StatePushTest, ThumbnailsAreMadeOffThePushAndTravelWithTheNextOne) {
  auto& delegate = harness.delegate();
  const auto image = addImage(1200, 600, 0x0000ffff);
  harness.record(harness.fan());
  delegate.statePush().state(false);
  EXPECT_EQ(delegate.previews().computing(), 1u);
  EXPECT_FALSE(delegate.previews().cached(image.fileURL).has_value());
  EXPECT_FALSE(delegate.bridge().sentItems(harness.fan()).contains(image.id));
  ASSERT_TRUE(testing::runUntil([&] { return delegate.previews().computing() == 0; }));
  auto states = harness.receivedOfType(harness.fan(), "state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0]["items"].back().contains("preview"));
  const auto thumbnail = delegate.previews().cached(image.fileURL);
  ASSERT_TRUE(thumbnail);
  EXPECT_TRUE(thumbnail->starts_with("data:image/png;base64,"));
  EXPECT_EQ(states[1]["items"].back().value("preview", ""), *thumbnail);
  EXPECT_TRUE(delegate.bridge().sentItems(harness.fan()).contains(image.id));

  // Once cached, the file is not read again.
  std::ofstream(image.fileURL, std::ios::trunc) << "no longer an image";
  EXPECT_EQ(delegate.previews().thumbnail(image.fileURL), thumbnail);
  EXPECT_EQ(delegate.previews().computing(), 0u);

  // A note whose file cannot be read goes out once with an empty preview, and nothing is
  // cached for it.
  const auto broken = addImage(10, 10, 0xffffffff);
  std::ofstream(broken.fileURL, std::ios::trunc) << "garbage";
  harness.record(harness.fan());
  delegate.statePush().state(false);
  ASSERT_TRUE(testing::runUntil([&] { return delegate.previews().computing() == 0; }));
  delegate.statePush().state(false);
  states = harness.receivedOfType(harness.fan(), "state");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_FALSE(states[0]["items"].back().contains("preview"));
  EXPECT_EQ(states[1]["items"].back()["id"], broken.id);
  EXPECT_EQ(states[1]["items"].back()["preview"], "");
  EXPECT_FALSE(states[2]["items"].back().contains("preview"));
  EXPECT_FALSE(delegate.previews().cached(broken.fileURL).has_value());
}

// The 31st note evicts the oldest; the arrival step drops its thumbnail and keeps the others.
TEST_F(StatePushTest, ArrivalPrunesThumbnailsOfEvictedNotes) {
  auto& delegate = harness.delegate();
  harness.store().clear();
  const auto oldest = addImage(12, 12, 0x112233ff);
  const auto kept = addImage(14, 14, 0x445566ff);
  for (int i = 0; harness.store().items().size() < SessionStore::capacity; ++i) {
    harness.store().addText("filler " + std::to_string(i), "main");
  }
  makeThumbnail(oldest.fileURL);
  makeThumbnail(kept.fileURL);
  ASSERT_EQ(delegate.previews().size(), 2u);

  harness.record(harness.fan());
  harness.post(harness.fan(), json{{"type", "createText"}, {"text", "the thirty-first"}});

  ASSERT_EQ(harness.store().items().size(), SessionStore::capacity);
  EXPECT_EQ(harness.store().items().front().id, kept.id);
  EXPECT_FALSE(delegate.previews().cached(oldest.fileURL).has_value());
  EXPECT_TRUE(delegate.previews().cached(kept.fileURL).has_value());

  // The arrival's own push: the fan opens with the 30 current notes, the evicted one gone, the
  // new one last with its text, and the kept image with its cached thumbnail.
  const auto states = harness.receivedOfType(harness.fan(), "state");
  ASSERT_FALSE(states.empty());
  const auto& arrival = states.back();
  EXPECT_EQ(arrival["expanded"], true);
  EXPECT_EQ(arrival["count"], static_cast<int>(SessionStore::capacity));
  const auto& items = arrival["items"];
  ASSERT_EQ(items.size(), SessionStore::capacity);
  EXPECT_EQ(items.front()["id"], kept.id);
  EXPECT_EQ(items.front()["preview"], *delegate.previews().cached(kept.fileURL));
  EXPECT_EQ(items.back()["text"], "the thirty-first");
  for (const auto& item : items) {
    EXPECT_NE(item["id"], oldest.id);
  }
}

}  // namespace
}  // namespace brindlet
