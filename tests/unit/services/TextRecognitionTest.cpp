/*
 * Exercises the serial job queue and text recognition on pictures that the tests draw or encode
 * themselves. Results arrive through completions on the main loop, so a test makes its request,
 * lets the completion fill a local variable, and turns the loop with runUntil until that is filled
 * or a time limit passes. The fixture's tests share one recognizer, while the quit test builds its
 * own because it needs one that has not loaded its models yet. Failures are checked as the error
 * carried in the result and, in some tests, as the reply that ocrReply derives from it.
 */
#include "TextRecognition.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "FileWriting.h"
#include "ImageFixtures.h"
#include "MainLoopRun.h"
#include "MainQueue.h"
#include "OcrReply.h"
#include "ResidentMemory.h"
#include "SerialQueue.h"
#include "SystemError.h"
#include "TemporaryFolder.h"
#include "TextImage.h"
#include "TextRecognizer.h"

namespace brindlet {
namespace {

using testing::DrawnText;
using testing::runUntil;
using testing::spin;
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
          // The jobs share this plain bool, which works because the queue runs them one after
          // another and the main thread reads it after the fifth delivery.
          workedOffMain = workedOffMain && std::this_thread::get_id() != mainThread;
          // The sleeps shrink from 5 ms for job 0 to 1 ms for job 4, so jobs running side by side
          // would finish in reverse and spoil the order checked below.
          std::this_thread::sleep_for(std::chrono::milliseconds(5 - i));
          return i;
        },
        [&](int value) {
          EXPECT_EQ(std::this_thread::get_id(), mainThread);
          delivered.push_back(value);
        });
  }
  ASSERT_TRUE(runUntil([&] { return delivered.size() == 5; }, 10));
  EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(workedOffMain);
}

TEST(SerialQueueTest, NothingIsDeliveredOnceTheQueueIsGone) {
  // Declared outside the block so that it outlives the queue: a late delivery would then still
  // have a valid counter to raise and be noticed.
  int delivered = 0;
  {
    SerialQueue queue("app.brindlet.test");
    for (int i = 0; i < 3; ++i) {
      queue.async<int>([] { return 1; }, [&](int) { ++delivered; });
    }
    // The first results are posted while the queue still exists, but the loop has not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Turns the loop for a moment after the queue's destruction, giving results that were already
  // posted their chance to arrive wrongly.
  spin(0.1);
  EXPECT_EQ(delivered, 0);
}

// One recognizer serves the whole suite, so the cost of loading the models is not paid again for
// each test. A test here therefore cannot count on a recognizer that has loaded nothing; that
// needs an instance of its own.
class TextRecognitionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    recognition = new TextRecognition({}, BRINDLET_RECOGNITION_MODULE);
  }
  static void TearDownTestSuite() {
    delete recognition;
    recognition = nullptr;
  }

  // Requests one file and turns the main loop until its completion ran.
  TextRecognition::Result recognizeNow(const std::filesystem::path& file) {
    // The optional tells "not answered yet" apart from an answer whose text is empty.
    std::optional<TextRecognition::Result> result;
    recognition->recognize(file, [&](TextRecognition::Result r) { result = std::move(r); });
    EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 120));
    // After a timeout the failed expectation is already recorded, and the caller gets a default
    // result instead of an access to an empty optional.
    return result.value_or(TextRecognition::Result{});
  }

  static TextRecognition* recognition;
  // Not static, unlike the recognizer: googletest builds a new fixture object for each test, so
  // file names cannot clash between tests.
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
  // The loop has not turned since the timer was made, so the count starts from the request itself.
  const int ticksAtRequest = ticks;
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }, 120));

  ASSERT_TRUE(result->succeeded());
  EXPECT_EQ(result->text, "Brindlet reads this line\n今天天气很好");
  // Needs at least six ticks of 10 ms, so about 60 ms of recognition during which the loop kept
  // turning. Work done on the main thread would hold the timer back and leave the count near zero.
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
  // Finding no text is a success for the recognizer and becomes an error only in the reply, under
  // a different key from a failed recognition. The first argument says whether recognition failed.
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
    // The inner block closes the stream, so the bytes are on disk before the recognizer opens the
    // file.
    std::ofstream out(garbage);
    out << "not an image";
  }
  // A path with no file and a file that is no image must be indistinguishable to the caller: same
  // domain, code and description.
  for (const auto& file : {deleted, garbage}) {
    const auto result = recognizeNow(file);
    ASSERT_FALSE(result.succeeded()) << file;
    try {
      // The assertion above has to come first, because rethrowing a null exception_ptr is
      // undefined. An exception of another type would pass the handler and fail the test.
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
  ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }, 120));
  // "Alpha comes first" has 17 characters. Comparing just these keeps the test about order, not
  // about how well the other two lines are read.
  EXPECT_EQ(answers[0].substr(0, 17), "Alpha comes first");
  EXPECT_EQ(answers[1], "Omega");
}

// The assertion returns from this helper alone; the calling test goes on after a failure here.
void expectInvalidImage(const TextRecognition::Result& result) {
  ASSERT_FALSE(result.succeeded());
  try {
    std::rethrow_exception(result.error);
  } catch (const SystemError& error) {
    EXPECT_EQ(error.domain(), "Brindlet.OCR");
    EXPECT_EQ(error.description(), "err.invalidImage");
  }
}

// A white page of width × height one-bit pixels: a few kilobytes that decode to width × height
// full pixels.
bool writeBlankPage(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height) {
  // A PNG row is one filter byte followed by the pixels, eight to a byte and rounded up. For a
  // width of 16100 that is 1 + 2013 = 2014 bytes, so 16000 rows make 32,224,000 bytes before
  // compression.
  const std::size_t rowBytes = 1 + (width + 7) / 8;
  std::vector<Bytef> rows(rowBytes * height, 0xFF);
  for (std::size_t row = 0; row < height; ++row) {
    // The fill of 0xFF makes the pixels white but is no valid filter type, so the first byte of
    // each row must be overwritten.
    rows[row * rowBytes] = 0;  // no filter
  }
  std::vector<Bytef> packed(compressBound(uLong(rows.size())));
  // Goes in as the room available and comes out as the bytes written. compressBound gives the
  // worst case, and the buffer is cut to the true size afterwards.
  uLongf packedSize = uLongf(packed.size());
  if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);
  // PNG wants the length of the data alone, but a checksum over the type and the data together;
  // hence body holds both while length is taken from data. Both numbers are written most
  // significant byte first.
  auto chunk = [](std::ofstream& out, const char* type, const std::vector<Bytef>& data) {
    auto bigEndian = [](std::uint32_t value) {
      return std::vector<Bytef>{Bytef(value >> 24), Bytef(value >> 16), Bytef(value >> 8),
                                Bytef(value)};
    };
    std::vector<Bytef> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const auto length = bigEndian(std::uint32_t(data.size()));
    const auto crc = bigEndian(std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
    // std::as_const gives the three pointers one type, without which the braced list would not
    // compile.
    for (const std::vector<Bytef>* part : {&length, &std::as_const(body), &crc}) {
      out.write(reinterpret_cast<const char*>(part->data()), std::streamsize(part->size()));
    }
  };
  std::ofstream out(file, std::ios::binary);
  out.write("\x89PNG\r\n\x1a\n", 8);
  std::vector<Bytef> header{Bytef(width >> 24),
                            Bytef(width >> 16),
                            Bytef(width >> 8),
                            Bytef(width),
                            Bytef(height >> 24),
                            Bytef(height >> 16),
                            Bytef(height >> 8),
                            Bytef(height),
                            1,
                            0,
                            0,
                            0,
                            0};  // one-bit grey, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return bool(out);
}

// Note files come from the session folder, but a hand-off may have put anything there: only a
// regular file is read, and only within the pixel budget every other decode keeps to.
TEST_F(TextRecognitionTest, OnlyRegularFilesWithinThePixelBudgetAreRead) {
  const auto fifo = folder.path() / "waiting.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::optional<TextRecognition::Result> fromFifo;
  recognition->recognize(fifo, [&](TextRecognition::Result r) { fromFifo = std::move(r); });
  // Opening a FIFO for reading normally blocks until a writer appears, so a careless reader would
  // run into this limit. The answer is noted before the rescue below, which may fill fromFifo
  // late.
  const bool answered = runUntil([&] { return fromFifo.has_value(); }, 10);
  if (!answered) {
    // Lets a reader stuck on the FIFO go, so the next tests can run.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing succeeds only while a reader holds the FIFO open and
    // otherwise gives -1, so this cannot hang itself. Closing the descriptor then hands the stuck
    // reader an end of file.
    if (writer >= 0) {
      ::close(writer);
    }
    runUntil([&] { return fromFifo.has_value(); }, 10);
  }
  EXPECT_TRUE(answered) << "a FIFO held the recognition worker";
  ASSERT_TRUE(fromFifo.has_value());
  expectInvalidImage(*fromFifo);

  // 16100 × 16000 is just over the budget of 256 million pixels.
  const auto page = folder.path() / "page.png";
  // That is 257,600,000 pixels against 256,000,000.
  ASSERT_TRUE(writeBlankPage(page, 16100, 16000));
  // The file must stay small, so that its refusal can come from the dimensions and not from its
  // size in bytes.
  ASSERT_LT(std::filesystem::file_size(page), 200'000u);
  std::optional<TextRecognition::Result> fromPage;
  recognition->recognize(page, [&](TextRecognition::Result r) { fromPage = std::move(r); });
  ASSERT_TRUE(runUntil([&] { return fromPage.has_value(); }, 120));
  expectInvalidImage(*fromPage);
}

// A note at the pixel budget is read at the size recognition needs: scaled while it is decoded,
// so neither the picture nor the engine's copies of it take gigabytes, and text large enough
// for the page it is on is still read.
TEST_F(TextRecognitionTest, APictureAtThePixelBudgetIsReadScaledDown) {
  // A line drawn across the top of a white 16000 × 16000 page.
  constexpr int kSide = 16000;
  // Only the rows with text are drawn: at four bytes a pixel the strip takes 44.8 MB, where the
  // full page would take 1,024 MB.
  constexpr int kStrip = 700;
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kStrip);
  cairo_t* cr = cairo_create(strip);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 260");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Brindlet reads large pages", -1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 300, 150);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(strip);
  const unsigned char* drawn = cairo_image_surface_get_data(strip);
  // Cairo may pad its rows, so they are found by the stride and not by width times four.
  const int stride = cairo_image_surface_get_stride(strip);
  const auto png = testing::pngOfRows(kSide, kSide, false, [&](std::uint32_t y, std::uint8_t* row) {
    for (int x = 0; x < kSide; ++x) {
      // Rows below the strip have nothing drawn and keep this white.
      std::uint32_t pixel = 0xFFFFFFFF;
      if (y < std::uint32_t(kStrip)) {
        // Cairo stores an RGB24 pixel as a 32-bit number in the machine's own byte order. Copying
        // it whole and shifting gives red, green and blue on either kind of machine.
        std::memcpy(&pixel, drawn + std::ptrdiff_t(y) * stride + x * 4, 4);
      }
      row[x * 3] = std::uint8_t(pixel >> 16);
      row[x * 3 + 1] = std::uint8_t(pixel >> 8);
      row[x * 3 + 2] = std::uint8_t(pixel);
    }
  });
  // drawn points into the strip, so the surface has to last until the rows have been encoded.
  cairo_surface_destroy(strip);
  const auto page = folder.path() / "large-page.png";
  testing::writeFile(page, png);

  // The models load with a first, small request.
  const auto small = folder.path() / "small.png";
  ASSERT_TRUE(writeDrawing(small, 400, 100, {}, {{"Omega", "Sans 28", 20, 20}}));
  ASSERT_TRUE(recognizeNow(small).succeeded());
  // Comes after the small request and the drawing, so that neither the models nor the test's own
  // buffers count as growth caused by the large page.
  testing::resetResidentHighWater();
  const long before = testing::residentHighWaterKilobytes();
  const auto result = recognizeNow(page);
  const long grown = testing::residentHighWaterKilobytes() - before;
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.text, "Brindlet reads large pages");
  // The limit is 1,048,576 kB. One full-size copy at four bytes a pixel is 1,000,000 kB, so a
  // second one beside it would exceed the limit.
  EXPECT_LT(grown, 1024 * 1024) << grown << " kB";
}

// Quitting while the first request loads the models: the request is dropped, and the quit does
// not wait for the rest of the models (each takes a tenth of a second or so).
TEST(TextRecognitionQuitTest, QuittingWhileTheModelsLoadDropsTheRequestWithoutWaitingForThem) {
  TemporaryFolder folder{"brindlet-ocr-quit"};
  const auto file = folder.path() / "words.png";
  ASSERT_TRUE(writeDrawing(file, 400, 100, {}, {{"Words", "Sans 28", 20, 20}}));
  using Clock = std::chrono::steady_clock;
  const auto secondsSince = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };

  // What loading the whole set costs on this machine, as a yardstick.
  const auto loadStart = Clock::now();
  // The recognizer is a temporary, so its construction, loading and destruction all fall inside
  // the measured time.
  TextRecognizer(TextRecognizer::preferredLanguages(), BRINDLET_RECOGNITION_MODULE)
      .languagesInUse();
  const double wholeLoad = secondsSince(loadStart);

  // Declared before the service, so the completion's reference stays valid for as long as the
  // service exists.
  bool completed = false;
  auto service =
      std::make_unique<TextRecognition>(std::vector<std::string>{}, BRINDLET_RECOGNITION_MODULE);
  service->recognize(file, [&](TextRecognition::Result) { completed = true; });
  // The worker decodes the small picture in a few milliseconds and is then loading models.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto quitStart = Clock::now();
  // Destroying the service is the quit being timed; the destructor has to give up the load in
  // progress.
  service.reset();
  const double quit = secondsSince(quitStart);
  spin(0.1);
  EXPECT_FALSE(completed);
  // The limit scales with the machine: if loading everything takes 1 s, the quit must take less
  // than 0.5 s.
  EXPECT_LT(quit, wholeLoad / 2) << "the quit waited for the models (" << quit << " s; loading "
                                 << "them all takes " << wholeLoad << " s)";
}

TEST(TextRecognitionJoinTest, JoinsLinesWithLineFeedsAndTrimsTheEnds) {
  // Trimming applies to the joined text, not to each line: the space before "first" and the final
  // line feed go, while the space after "second" stays.
  EXPECT_EQ(TextRecognition::joinLines({" first", "second ", "third\n"}), "first\nsecond \nthird");
  EXPECT_EQ(TextRecognition::joinLines({}), "");
}

}  // namespace
}  // namespace brindlet
