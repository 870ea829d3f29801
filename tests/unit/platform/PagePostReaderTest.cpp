// A page's posts handed on in the order the page made them, large ones parsed on a worker.

#include "PagePostReader.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

}  // namespace
}  // namespace brindlet
