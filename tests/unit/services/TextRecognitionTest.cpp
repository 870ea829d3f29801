#include "TextRecognition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "MainLoopRun.h"
#include "MainQueue.h"
#include "OcrReply.h"
#include "SerialQueue.h"
#include "SystemError.h"
#include "TemporaryFolder.h"
#include "TextImage.h"

namespace brindlet {
namespace {

using testing::DrawnText;
using testing::runMainLoopFor;
using testing::runMainLoopUntil;
using testing::TemporaryFolder;
using testing::writeDrawing;

TEST(SerialQueueTest, RunsJobsInOrderOffTheMainThreadAndDeliversOnIt) {
  SerialQueue queue("app.brindlet.test");
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> delivered;
  bool workedOffMain = true;
  for (int i = 0; i < 5; ++i) {
    queue.async<int>(
        [&, i] {
          workedOffMain = workedOffMain && std::this_thread::get_id() != mainThread;
          std::this_thread::sleep_for(std::chrono::milliseconds(5 - i));
          return i;
        },
        [&](int value) {
          EXPECT_EQ(std::this_thread::get_id(), mainThread);
          delivered.push_back(value);
        });
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return delivered.size() == 5; }, 10));
  EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(workedOffMain);
}

TEST(SerialQueueTest, NothingIsDeliveredOnceTheQueueIsGone) {
  int delivered = 0;
  {
    SerialQueue queue("app.brindlet.test");
    for (int i = 0; i < 3; ++i) {
      queue.async<int>([] { return 1; }, [&](int) { ++delivered; });
    }
    // The first results are posted while the queue still exists, but the loop has not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  runMainLoopFor(0.1);
  EXPECT_EQ(delivered, 0);
}

class TextRecognitionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { recognition = new TextRecognition(); }
  static void TearDownTestSuite() {
    delete recognition;
    recognition = nullptr;
  }

  // Requests one file and turns the main loop until its completion ran.
  TextRecognition::Result recognizeNow(const std::filesystem::path& file) {
    std::optional<TextRecognition::Result> result;
    recognition->recognize(file, [&](TextRecognition::Result r) { result = std::move(r); });
    EXPECT_TRUE(runMainLoopUntil([&] { return result.has_value(); }, 120));
    return result.value_or(TextRecognition::Result{});
  }

  static TextRecognition* recognition;
  TemporaryFolder folder{"brindlet-ocr"};
};

TextRecognition* TextRecognitionTest::recognition = nullptr;

TEST_F(TextRecognitionTest, ReadsAnEnglishAndAChineseLineWhileTheMainLoopRuns) {
  const auto file = folder.path() / "two-lines.png";
  ASSERT_TRUE(writeDrawing(
      file, 900, 200, {},
      {{"Brindlet reads this line", "Sans 30", 30, 30}, {"今天天气很好", "Sans 30", 30, 110}}));

  int ticks = 0;
  ScheduledWork timer = MainQueue::every(0.01, [&] { ++ticks; });
  std::optional<TextRecognition::Result> result;
  recognition->recognize(file, [&](TextRecognition::Result r) { result = std::move(r); });
  const int ticksAtRequest = ticks;
  ASSERT_TRUE(runMainLoopUntil([&] { return result.has_value(); }, 120));

  ASSERT_TRUE(result->succeeded());
  EXPECT_EQ(result->text, "Brindlet reads this line\n今天天气很好");
  EXPECT_GT(ticks - ticksAtRequest, 5) << "the main loop stalled during recognition";
  EXPECT_EQ(ocrReply(false, result->text).error, std::nullopt);
}

TEST_F(TextRecognitionTest, AnImageWithoutTextGivesAnEmptyTextAndTheEmptyReply) {
  const auto file = folder.path() / "shapes.png";
  ASSERT_TRUE(writeDrawing(file, 640, 360,
                           {{40, 40, 200, 120, 0.2, 0.5, 0.9}, {320, 180, 260, 140, 0.9, 0.7, 0.1}},
                           {}, 0.95));
  const auto result = recognizeNow(file);
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.text, "");
  const auto reply = ocrReply(!result.succeeded(), result.text);
  EXPECT_EQ(reply.text, "");
  ASSERT_TRUE(reply.error.has_value());
  EXPECT_EQ(reply.error->english, "err.ocrEmpty");
}

TEST_F(TextRecognitionTest, AMissingOrUndecodableFileFailsWithTheFailedReply) {
  const auto deleted = folder.path() / "deleted.png";
  ASSERT_TRUE(writeDrawing(deleted, 200, 100, {}, {{"gone", "Sans 20", 10, 10}}));
  std::filesystem::remove(deleted);
  const auto garbage = folder.path() / "garbage.png";
  {
    std::ofstream out(garbage);
    out << "not an image";
  }
  for (const auto& file : {deleted, garbage}) {
    const auto result = recognizeNow(file);
    ASSERT_FALSE(result.succeeded()) << file;
    try {
      std::rethrow_exception(result.error);
    } catch (const SystemError& error) {
      EXPECT_EQ(error.domain(), "Brindlet.OCR");
      EXPECT_EQ(error.code(), 1);
      EXPECT_EQ(error.description(), "err.invalidImage");
    }
    const auto reply = ocrReply(!result.succeeded(), result.text);
    EXPECT_EQ(reply.text, "");
    ASSERT_TRUE(reply.error.has_value());
    EXPECT_EQ(reply.error->english, "err.ocrFailed");
  }
}

TEST_F(TextRecognitionTest, TwoRequestsAreAnsweredInTheOrderTheyWereMade) {
  // The first image is larger and slower, so out-of-order work would show.
  const auto slow = folder.path() / "slow.png";
  const auto quick = folder.path() / "quick.png";
  ASSERT_TRUE(writeDrawing(slow, 1200, 400, {},
                           {{"Alpha comes first", "Sans 28", 20, 20},
                            {"with more lines to read", "Sans 28", 20, 120},
                            {"before the other one", "Sans 28", 20, 220}}));
  ASSERT_TRUE(writeDrawing(quick, 400, 100, {}, {{"Omega", "Sans 28", 20, 20}}));
  std::vector<std::string> answers;
  recognition->recognize(slow, [&](TextRecognition::Result r) { answers.push_back(r.text); });
  recognition->recognize(quick, [&](TextRecognition::Result r) { answers.push_back(r.text); });
  ASSERT_TRUE(runMainLoopUntil([&] { return answers.size() == 2; }, 120));
  EXPECT_EQ(answers[0].substr(0, 17), "Alpha comes first");
  EXPECT_EQ(answers[1], "Omega");
}

TEST(TextRecognitionJoinTest, JoinsLinesWithLineFeedsAndTrimsTheEnds) {
  EXPECT_EQ(TextRecognition::joinLines({" first", "second ", "third\n"}), "first\nsecond \nthird");
  EXPECT_EQ(TextRecognition::joinLines({}), "");
}

}  // namespace
}  // namespace brindlet
