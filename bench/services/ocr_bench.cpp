// Text recognition of a 1600 × 900 screenshot-like image: the service (first request with the
// models loading, then warm requests) next to the tesseract command-line program on the same
// image with the same languages and engine, and the cost of the language set against English
// alone. Prints figures; asserts nothing.
// Usage: ocr_bench [runs]

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "MainLoopRun.h"
#include "Median.h"
#include "RecognitionThreadLimit.h"
#include "TemporaryFolder.h"
#include "TextImage.h"
#include "TextRecognition.h"
#include "TextRecognizer.h"

namespace {

using namespace brindlet;
using testing::median;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Draws 20 lines of text: 2 labels, 8 sidebar entries and 10 body lines. main prints that 20 as
// fixed text, so a line added or removed here has to be counted there too. The result is
// writeDrawing's, and main stops on false.
bool drawScreenshot(const std::filesystem::path& file) {
  using testing::DrawnBox;
  using testing::DrawnText;
  // Position and size come first, then the colour. The sidebar starts at 48, where the top bar
  // ends, and 48 + 852 = 900 reaches the bottom edge.
  std::vector<DrawnBox> boxes{{0, 0, 1600, 48, 0.22, 0.24, 0.28},
                              {0, 48, 300, 852, 0.88, 0.89, 0.91},
                              {1380, 820, 180, 48, 0.2, 0.45, 0.85}};
  std::vector<DrawnText> texts{{"File   Edit   View   Window   Help", "Sans 14", 20, 12, 0.95},
                               {"Send now", "Sans Bold 15", 1420, 832, 1.0}};
  const char* side[] = {"Inbox",         "Drafts",       "Sent items", "Archive",
                        "Project notes", "Meeting 2024", "收件箱",     "草稿"};
  // The bound is the length of side and must follow it; the last row lands at 80 + 7 * 40 = 360.
  for (int i = 0; i < 8; ++i) {
    texts.push_back({side[i], "Sans 15", 24, 80.0 + i * 40, 0.15});
  }
  // main searches the recognised text for 会议, and only the fifth line here contains it, so that
  // check depends on the line staying.
  const char* body[] = {
      "Release notes for version 1.2.0 of the note accessory",
      "The fan of cards now opens faster and keeps its position after a screen change.",
      "Images copied to the clipboard become notes within half a second.",
      "Text recognition runs on a worker thread and never blocks the main loop.",
      "今天的会议改到下午三点，请大家准时参加。",
      "新版本修复了拖放图片时的崩溃问题。",
      "Please send the quarterly report to the finance team before Friday.",
      "The update check asks the server once and compares the version numbers.",
      "Known issue: the tray icon needs a system tray on the desktop.",
      "Thank you for testing the preview builds and reporting problems.",
  };
  // Ten rows, the last at 80 + 9 * 64 = 656, which keeps them above the button at 820.
  for (int i = 0; i < 10; ++i) {
    texts.push_back({body[i], "Sans 18", 340, 80.0 + i * 64, 0.1});
  }
  return testing::writeDrawing(file, 1600, 900, boxes, texts, 0.96);
}

// Seconds of one request through a service made for it: loading the models included, as the
// command-line program loads them on every run.
double timeFirstRequest(const std::vector<std::string>& languages,
                        const std::filesystem::path& image, std::string& text) {
  // Construction stays outside the clock, which starts just before the request.
  TextRecognition recognition(languages, BRINDLET_RECOGNITION_MODULE);
  std::optional<TextRecognition::Result> result;
  const auto start = Clock::now();
  recognition.recognize(image, [&](TextRecognition::Result r) { result = std::move(r); });
  // The callback fills result while the loop runs here. If the time runs out, result stays empty
  // and the text becomes "(failed)".
  testing::runUntil([&] { return result.has_value(); }, 300);
  const double seconds = secondsSince(start);
  text = result && result->succeeded() ? result->text : "(failed)";
  return seconds;
}

// Seconds of further requests to one service whose models are loaded.
double timeWarmRequests(const std::vector<std::string>& languages,
                        const std::filesystem::path& image, int runs) {
  TextRecognition recognition(languages, BRINDLET_RECOGNITION_MODULE);
  std::vector<double> seconds;
  // One request more than asked for, since the first loads the models and is not counted: runs = 5
  // makes six requests and takes the median of the last five.
  for (int i = 0; i < runs + 1; ++i) {
    // Must be empty again on each turn: a result left from the previous request would end the wait
    // at once.
    std::optional<TextRecognition::Result> result;
    const auto start = Clock::now();
    recognition.recognize(image, [&](TextRecognition::Result r) { result = std::move(r); });
    testing::runUntil([&] { return result.has_value(); }, 300);
    if (i > 0) {
      seconds.push_back(secondsSince(start));
    }
  }
  return median(seconds);
}

// Times a whole tesseract process from spawn to exit, so start-up and model loading count. The
// output name "stdout" makes it write the text to standard output, which the spawn collects in
// out.
double timeCommandLine(const std::string& languages, const std::filesystem::path& image,
                       std::string& text) {
  std::vector<std::string> words{"tesseract", image.string(), "stdout", "-l",
                                 languages,   "--oem",        "1"};
  // These pointers lead into the strings of words, so words must stay unchanged until the spawn
  // returns. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  gchar* out = nullptr;
  const auto start = Clock::now();
  const bool ran =
      g_spawn_sync(nullptr, argv.data(), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, &out, nullptr, nullptr, nullptr);
  const double seconds = secondsSince(start);
  text = ran && out ? out : "(failed)";
  g_free(out);
  return seconds;
}

// Times are medians in seconds. Each run overwrites the texts, so they come from the last one.
struct Comparison {
  double serviceFirst;
  double serviceWarm;
  double commandLine;
  std::string serviceText;
  std::string commandLineText;
};

// Service and command-line runs alternate so that a busy machine weighs on both alike.
Comparison compare(const std::vector<std::string>& languages, const std::filesystem::path& image,
                   int runs) {
  // tesseract's -l takes languages joined by '+': "eng" and "spa" become "eng+spa", and a single
  // one stays bare.
  std::string joined;
  for (const auto& language : languages) {
    joined += (joined.empty() ? "" : "+") + language;
  }
  Comparison result{};
  timeCommandLine(joined, image, result.commandLineText);  // reads the models into the cache
  std::vector<double> first;
  std::vector<double> commandLine;
  for (int i = 0; i < runs; ++i) {
    first.push_back(timeFirstRequest(languages, image, result.serviceText));
    commandLine.push_back(timeCommandLine(joined, image, result.commandLineText));
  }
  result.serviceFirst = median(first);
  result.commandLine = median(commandLine);
  // Kept out of the alternation, because warm figures need one service that lives across all its
  // requests.
  result.serviceWarm = timeWarmRequests(languages, image, runs);
  return result;
}

// The command-line program separates paragraphs with blank lines; compare line by line.
std::string withoutBlankLines(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n' && (result.empty() || result.back() == '\n')) {
      continue;
    }
    result += c;
  }
  while (!result.empty() && result.back() == '\n') {
    result.pop_back();
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any recognition. The tesseract processes are spawned without an environment of
  // their own, so they inherit this one, including the OMP_THREAD_LIMIT printed below.
  limitRecognitionThreads();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  testing::TemporaryFolder folder("brindlet-ocr-bench");
  const auto image = folder.path() / "screenshot.png";
  if (!drawScreenshot(image)) {
    std::fprintf(stderr, "could not draw the image\n");
    return 1;
  }

  const auto& all = TextRecognizer::preferredLanguages();
  std::printf(
      "Image 1600 x 900, 20 text lines (English and Chinese); OMP_THREAD_LIMIT=%s;"
      " medians of %d runs\n",
      g_getenv("OMP_THREAD_LIMIT"), runs);
  const Comparison set = compare(all, image, runs);
  const Comparison english = compare({"eng"}, image, runs);

  std::printf("%-22s %18s %18s %14s\n", "languages", "service 1st call", "service warm",
              "tesseract CLI");
  // Both ratios are against the command line: 1.2 s for the service and 1.5 s for tesseract print
  // 0.80x, so under 1 the service is faster.
  const auto row = [](const char* name, const Comparison& c) {
    std::printf("%-22s %7.3fs (%5.2fx) %7.3fs (%5.2fx) %13.3fs\n", name, c.serviceFirst,
                c.serviceFirst / c.commandLine, c.serviceWarm, c.serviceWarm / c.commandLine,
                c.commandLine);
  };
  // The label is fixed text and does not follow preferredLanguages(), so a change to that list
  // needs a change here.
  row("CJK+eng+spa (6)", set);
  row("eng only", english);
  std::printf("language set / eng only, service warm: %.2fx; first call: %.2fx\n",
              set.serviceWarm / english.serviceWarm, set.serviceFirst / english.serviceFirst);
  // Both texts are stripped before comparing, but the size is that of the unstripped service text,
  // in bytes rather than characters.
  std::printf(
      "service text equals CLI text (blank lines aside): %s; %zu bytes\n",
      withoutBlankLines(set.serviceText) == withoutBlankLines(set.commandLineText) ? "yes" : "no",
      set.serviceText.size());
  std::printf("Chinese lines read: language set %s, eng only %s\n",
              set.serviceText.find("会议") != std::string::npos ? "yes" : "no",
              english.serviceText.find("会议") != std::string::npos ? "yes" : "no");
  return 0;
}
