// A page's posts handed on in the order the page made them, large ones parsed on a worker.

#include "PagePostReader.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MainLoopRun.h"

namespace brindlet {
namespace {

using testing::runUntil;
using testing::spin;

// A message of type `type` that is `bytes` bytes of JSON text long.
std::string post(const std::string& type, std::size_t bytes = 0) {
  const std::string head = R"({"type":")" + type + R"(","pad":")";
  const std::size_t padding = bytes > head.size() + 2 ? bytes - head.size() - 2 : 0;
  return head + std::string(padding, 'x') + "\"}";
}

struct Delivered {
  std::string type;
  std::thread::id thread;
};

class PagePostReaderTest : public ::testing::Test {
 protected:
  PagePostReader::Deliver recorder() {
    return [this](BridgePost post) {
      delivered.push_back({post.body.value("type", ""), std::this_thread::get_id()});
    };
  }
  std::vector<std::string> types() const {
    std::vector<std::string> found;
    for (const auto& entry : delivered) {
      found.push_back(entry.type);
    }
    return found;
  }

  std::vector<Delivered> delivered;
};

// Twenty posts at the size bound held up the main loop for over a second and a half: each was
// parsed there as it came. A large post now leaves read() unparsed, and what follows it,
// small or large, waits for it.
TEST_F(PagePostReaderTest, LargePostsParseOffTheMainLoopWithoutBeingOvertaken) {
  PagePostReader reader(recorder());
  const std::size_t large = kPageMessageLimits.maxBytes;
  reader.read(true, post("small-first"));
  EXPECT_EQ(types(), std::vector<std::string>{"small-first"});  // nothing waiting: at once

  reader.read(true, post("large-1", large));
  reader.read(true, post("small-after-large"));
  reader.read(true, "{not json");                    // dropped in its turn
  reader.read(true, post("over-bound", large + 1));  // likewise
  reader.read(true, post("large-2", large));
  reader.read(true, post("small-last"));
  EXPECT_EQ(types(), std::vector<std::string>{"small-first"});
  EXPECT_EQ(reader.waiting(), 6u);

  const std::vector<std::string> expected{"small-first", "large-1", "small-after-large", "large-2",
                                          "small-last"};
  ASSERT_TRUE(runUntil([&] { return delivered.size() == expected.size(); }, 30));
  EXPECT_EQ(types(), expected);
  EXPECT_EQ(reader.waiting(), 0u);
  for (const auto& entry : delivered) {
    EXPECT_EQ(entry.thread, std::this_thread::get_id()) << entry.type;
  }

  // Once the line is empty small posts go straight through again.
  reader.read(true, post("small-again"));
  EXPECT_EQ(delivered.back().type, "small-again");
}

// A delivery may close the page's view, and the reader with it; the view may also go, or stop
// listening, with parses under way. Nothing is handed on after that.
TEST_F(PagePostReaderTest, NothingIsHandedOnOnceTheReaderIsGoneOrDiscardsItsLine) {
  const std::size_t large = 256 * 1024;
  std::unique_ptr<PagePostReader> reader;
  reader = std::make_unique<PagePostReader>([&](BridgePost post) {
    delivered.push_back({post.body.value("type", ""), std::this_thread::get_id()});
    if (post.body["type"] == "close") {
      reader.reset();
    }
  });
  for (const char* type : {"before", "close", "after"}) {
    reader->read(true, post(type, large));
  }
  reader->read(true, post("small-after"));
  ASSERT_TRUE(runUntil([&] { return reader == nullptr; }, 30));
  spin(0.3);
  EXPECT_EQ(types(), (std::vector<std::string>{"before", "close"}));

  delivered.clear();
  reader = std::make_unique<PagePostReader>(recorder());
  reader->read(true, post("gone", large));
  reader.reset();
  reader = std::make_unique<PagePostReader>(recorder());
  reader->read(true, post("discarded", large));
  reader->read(true, post("discarded-small"));
  reader->discardWaiting();
  spin(0.5);
  EXPECT_TRUE(delivered.empty());
  reader->read(true, post("later"));
  EXPECT_EQ(types(), std::vector<std::string>{"later"});
}

// Turning a page's string of a megabyte into UTF-8 took milliseconds a post on the main loop,
// and twenty of them in one go held it up for over a tenth of a second: a large body's text is
// read where it is parsed, a small one's at once.
TEST_F(PagePostReaderTest, ALargeBodysTextIsReadOffTheMainLoop) {
  PagePostReader reader(recorder());
  std::map<std::string, std::thread::id> readOn;
  std::mutex reading;
  const auto body = [&](const std::string& type, std::size_t bytes) {
    return [&readOn, &reading, type, bytes] {
      const std::lock_guard<std::mutex> lock(reading);
      readOn[type] = std::this_thread::get_id();
      return post(type, bytes);
    };
  };
  reader.read(true, kPageMessageLimits.maxBytes, body("large", kPageMessageLimits.maxBytes));
  reader.read(true, 100, body("small", 100));
  ASSERT_TRUE(runUntil([&] { return delivered.size() == 2; }, 30));
  EXPECT_EQ(types(), (std::vector<std::string>{"large", "small"}));
  const std::lock_guard<std::mutex> lock(reading);
  ASSERT_EQ(readOn.size(), 2u);
  EXPECT_NE(readOn["large"], std::this_thread::get_id());
  EXPECT_EQ(readOn["small"], std::this_thread::get_id());
}

// The page sends its next large body once the last post's receipt is let go: that is on the
// main thread, only after the post was handed on (or dropped, or discarded), in the page's
// order, so no more than one large body is ever ours at once.
TEST_F(PagePostReaderTest, AReceiptGoesOnTheMainThreadOnceItsPostIsHandedOn) {
  struct Release {
    std::string type;
    std::size_t deliveredBefore;
    std::thread::id thread;
  };
  std::vector<Release> releases;
  std::mutex releasing;
  struct Receipt {
    explicit Receipt(std::function<void()> onRelease) : onRelease(std::move(onRelease)) {}
    Receipt(const Receipt&) = delete;
    Receipt& operator=(const Receipt&) = delete;
    ~Receipt() { onRelease(); }
    std::function<void()> onRelease;
  };
  const auto receipt = [&](const std::string& type) {
    return std::make_shared<const Receipt>([&, type] {
      const std::lock_guard<std::mutex> lock(releasing);
      releases.push_back({type, delivered.size(), std::this_thread::get_id()});
    });
  };
  const auto read = [&](PagePostReader& reader, const std::string& type, std::string body) {
    const std::size_t length = body.size();
    reader.read(
        true, length, [body = std::move(body)] { return body; }, receipt(type));
  };
  const std::size_t large = 256 * 1024;
  {
    PagePostReader reader(recorder());
    read(reader, "small-alone", post("small-alone"));
    read(reader, "large", post("large", large));
    read(reader, "small-behind", post("small-behind"));
    read(reader, "not-json", "{not json");
    read(reader, "large-dropped", post("large-dropped", large + kPageMessageLimits.maxBytes));
    EXPECT_EQ(releases.size(), 1u);  // only the one handed on at once
    ASSERT_TRUE(runUntil([&] { return releases.size() == 5; }, 30));
    read(reader, "discarded", post("discarded", large));
    reader.discardWaiting();
    read(reader, "gone", post("gone", large));
  }
  spin(0.3);
  EXPECT_EQ(types(), (std::vector<std::string>{"small-alone", "large", "small-behind"}));
  const std::lock_guard<std::mutex> lock(releasing);
  std::vector<std::string> order;
  for (const Release& release : releases) {
    order.push_back(release.type);
    EXPECT_EQ(release.thread, std::this_thread::get_id()) << release.type;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"small-alone", "large", "small-behind", "not-json",
                                             "large-dropped", "discarded", "gone"}));
  EXPECT_EQ(releases.at(0).deliveredBefore, 1u);
  EXPECT_EQ(releases.at(1).deliveredBefore, 2u);
  EXPECT_EQ(releases.at(2).deliveredBefore, 3u);
}

}  // namespace
}  // namespace brindlet
