#include <gtest/gtest.h>

#include "StateItems.h"

namespace brindlet {
namespace {

InboxItem textNote(const std::string& id, const std::string& text) {
  return InboxItem{id, text, text, "/s/" + id + ".txt", "main", "hash-" + id, {}, {}};
}

InboxItem imageNote(const std::string& id) {
  return InboxItem{id, "Image", std::nullopt, "/s/" + id + ".png", "main", "hash-" + id, 40, 30};
}

TEST(ShellStateItems, ContentsTravelOncePerViewUntilItsSentSetIsDropped) {
  const std::vector<InboxItem> items{textNote("A", "alpha"), imageNote("B")};
  std::vector<std::filesystem::path> thumbnailsAsked;
  const auto thumbnail = [&](const std::filesystem::path& file) {
    thumbnailsAsked.push_back(file);
    return std::string("data:image/png;base64,AA==");
  };

  const auto first = listNotes(items, {}, thumbnail);
  ASSERT_EQ(first.items.size(), 2u);
  EXPECT_EQ(first.items[0].text, "alpha");
  EXPECT_EQ(first.items[0].width, std::nullopt);
  EXPECT_EQ(first.items[1].preview, "data:image/png;base64,AA==");
  EXPECT_EQ(first.items[1].width, 40);
  EXPECT_EQ(first.ids, (std::set<std::string>{"A", "B"}));

  // The next push to the same view lists the notes without contents and computes nothing.
  const auto second = listNotes(items, first.ids, thumbnail);
  EXPECT_EQ(second.items[0].text, std::nullopt);
  EXPECT_EQ(second.items[1].preview, std::nullopt);
  EXPECT_EQ(thumbnailsAsked.size(), 1u);

  // An edited note (its id pruned) travels again; ids of notes that left are dropped.
  const auto third = listNotes({textNote("A", "edited")}, {"A", "B", "GONE"}, thumbnail);
  EXPECT_EQ(third.items[0].text, std::nullopt);
  const auto afterEdit = listNotes({textNote("A", "edited")}, {"B"}, thumbnail);
  EXPECT_EQ(afterEdit.items[0].text, "edited");
  EXPECT_EQ(third.ids, (std::set<std::string>{"A"}));
}

// A thumbnail still being made leaves the note out of the sent set: the next push carries it.
TEST(ShellStateItems, ImageNoteWaitingForItsThumbnailIsNotSeenYet) {
  const std::vector<InboxItem> items{textNote("A", "alpha"), imageNote("B")};
  std::optional<std::string> ready;
  const auto thumbnail = [&](const std::filesystem::path&) { return ready; };

  const auto first = listNotes(items, {}, thumbnail);
  EXPECT_EQ(first.items[1].preview, std::nullopt);
  EXPECT_EQ(first.ids, (std::set<std::string>{"A"}));

  ready = "data:image/png;base64,BB==";
  const auto second = listNotes(items, first.ids, thumbnail);
  EXPECT_EQ(second.items[0].text, std::nullopt);
  EXPECT_EQ(second.items[1].preview, "data:image/png;base64,BB==");
  EXPECT_EQ(second.ids, (std::set<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace brindlet
