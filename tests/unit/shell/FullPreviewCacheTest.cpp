// Full previews kept within a budget of bytes, least recently used first out.

#include "FullPreviewCache.h"

#include <gtest/gtest.h>

namespace brindlet {
namespace {

InboxItem note(const std::string& id, const std::string& hash = "h") {
  return InboxItem{id, "Picture", std::nullopt, "/s/" + id + ".png", "0", hash, 10, 10};
}

TEST(FullPreviewCacheTest, KeepsWithinItsBytesDroppingTheLeastRecentlyUsed) {
  FullPreviewCache cache(100);
  cache.put(note("A"), std::string(40, 'a'));
  cache.put(note("B"), std::string(40, 'b'));
  ASSERT_NE(cache.find(note("A")), nullptr);  // A is now the most recently used
  cache.put(note("C"), std::string(40, 'c'));
  EXPECT_EQ(cache.find(note("B")), nullptr);
  ASSERT_NE(cache.find(note("A")), nullptr);
  EXPECT_EQ(*cache.find(note("C")), std::string(40, 'c'));
  EXPECT_EQ(cache.bytes(), 80u);

  // One larger than the whole budget is not kept, and costs the others nothing.
  cache.put(note("D"), std::string(101, 'd'));
  EXPECT_EQ(cache.find(note("D")), nullptr);
  EXPECT_EQ(cache.size(), 2u);
  // A new preview of the same note replaces the old one.
  cache.put(note("A"), std::string(10, 'x'));
  EXPECT_EQ(*cache.find(note("A")), std::string(10, 'x'));
  EXPECT_EQ(cache.bytes(), 50u);
}

TEST(FullPreviewCacheTest, AnswersOnlyForTheSameContentsAndKeepsOnlyCurrentNotes) {
  FullPreviewCache cache(1000);
  cache.put(note("A", "old"), "first");
  EXPECT_EQ(cache.find(note("A", "new")), nullptr);
  cache.put(note("B"), "second");
  cache.put(note("C"), "third");
  cache.keepOnly({note("B"), note("C", "changed")});
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_NE(cache.find(note("B")), nullptr);
  EXPECT_EQ(cache.bytes(), 6u);
}

}  // namespace
}  // namespace brindlet
