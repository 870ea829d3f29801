// What one state push costs with a full fan (30 notes): the native time of state(false) when every
// note is new to the page (a first push after "ready": texts, names and whatever thumbnails are
// already made) and when none is (a repeated push: only thumbnails made since go with it), the
// bytes of each message as the page receives it, and the time until the page has handled it. With
// the thumbnail cache empty, image notes go out without their picture (it is made on a worker and
// follows with a later push): a row of its own measures until every thumbnail is on the page. Runs
// a delegate in this process in testing mode without a self-check; needs a display.
//
//   state_push_bench <NativeUI folder> [repeats]

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "GObjectPtr.h"
#include "MainLoopRun.h"
#include "MainQueue.h"
#include "Median.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "Thumbnail.h"
#include "support/ScratchHome.h"
#include "support/ScreenshotImage.h"

namespace {

namespace fs = std::filesystem;
using brindlet::AppDelegate;
using brindlet::WebView;
using brindlet::bench::screenshotPNG;
using brindlet::testing::median;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using brindlet::testing::evaluateAndWait;
using brindlet::testing::runUntil;
using brindlet::testing::spin;

constexpr int kNotes = static_cast<int>(brindlet::SessionStore::capacity);

// Counts the UTF-8 bytes of every "state" text the bridge hands to JSON.parse: exactly the
// serialised message the native side sent.
constexpr const char* kRecordStateBytes = R"JS((() => {
  if (!window.__benchParse) {
    window.__benchParse = JSON.parse;
    JSON.parse = function (text, reviver) {
      const value = window.__benchParse(text, reviver);
      if (value && value.type === 'state' && typeof text === 'string') {
        window.__stateBytes.push(new TextEncoder().encode(text).length);
      }
      return value;
    };
  }
  window.__stateBytes = [];
  return true;
})())JS";

// Collects the ids of notes whose thumbnail has reached the page.
constexpr const char* kCountPreviews = R"JS((() => {
  window.__previews = new Set();
  if (!window.__countingPreviews) {
    window.__countingPreviews = true;
    const deliver = window.brindletReceive;
    window.brindletReceive = (message) => {
      if (message && message.type === 'state') {
        for (const item of message.items || []) {
          if (typeof item.preview === 'string' && item.preview.length > 0) {
            window.__previews.add(item.id);
          }
        }
      }
      return deliver(message);
    };
  }
  return true;
})())JS";

// A note text of about `size` bytes: prose with a few non-ASCII words and line breaks.
std::string noteText(int index, std::size_t size) {
  static const std::vector<std::string> words{
      "the",  "meeting",    "moved",          "to", "Thursday",  "café",  "naïve", "résumé", "東京",
      "ｺﾋﾟｰ", "\"quoted\"", "path\\to\\file", "42", "tab\there", "notes", "—",     "🙂"};
  std::string text = "Note " + std::to_string(index) + ": ";
  for (std::size_t word = static_cast<std::size_t>(index); text.size() < size; ++word) {
    text += words[(word * 7) % words.size()];
    text += (word % 13 == 12) ? "\n" : " ";
  }
  return text;
}

struct Figures {
  std::vector<double> firstMicros;
  std::vector<double> repeatMicros;
  std::vector<double> firstHandledMillis;
  std::vector<double> repeatHandledMillis;
  long firstBytes = -1;
  long repeatBytes = -1;
};

class Bench {
 public:
  explicit Bench(AppDelegate& delegate) : delegate_(delegate), fan_(*delegate.fan().view()) {}

  bool startRecording() {
    auto answer = evaluateAndWait(fan_, kRecordStateBytes).value;
    return answer && *answer == true;
  }

  // Fills the store with `images` image notes (1600×1000 PNGs) and text notes for the rest;
  // with `cacheThumbnails`, their thumbnails go into the cache as the intake would put them.
  void fill(int images, bool cacheThumbnails) {
    auto& store = delegate_.stores().notes();
    store.clear();
    delegate_.previews().clear();
    std::size_t pngBytes = 0;
    std::size_t thumbnailBytes = 0;
    for (int i = 0; i < kNotes; ++i) {
      const bool image = images > 0 && i % (kNotes / images) == 0;
      if (!image) {
        store.addText(noteText(i, 120 + static_cast<std::size_t>(i * 397) % 3000), "main");
        continue;
      }
      const std::string png = screenshotPNG(1600, 1000, i);
      const auto item =
          store.addPNG(png, "Screenshot " + std::to_string(i), "main", 1600, 1000, std::nullopt);
      if (cacheThumbnails) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(png.data());
        auto uri = brindlet::encodeThumbnailDataURI(std::span<const std::uint8_t>(data, png.size()),
                                                    brindlet::kThumbnailMaxEdge);
        thumbnailBytes += uri.size();
        delegate_.previews().store(item.fileURL, std::move(uri));
      }
      pngBytes += png.size();
    }
    if (images > 0) {
      std::printf(
          "(image notes: PNG files %.0f KB each on average; cached thumbnail data URIs "
          "%.0f KB each)\n",
          static_cast<double>(pngBytes) / images / 1024,
          static_cast<double>(thumbnailBytes) / images / 1024);
    }
  }

  Figures measure(int repeats, bool coldThumbnails) {
    Figures figures;
    for (int run = 0; run < repeats; ++run) {
      // As at the view's "ready": nothing sent yet.
      delegate_.bridge().setSentItems(fan_, {});
      if (coldThumbnails) {
        delegate_.previews().clear();
      }
      const auto first = push();
      const auto repeat = push();
      if (!first || !repeat) {
        std::fprintf(stderr, "the page did not answer\n");
        break;
      }
      figures.firstMicros.push_back(first->nativeMicros);
      figures.firstHandledMillis.push_back(first->handledMillis);
      figures.repeatMicros.push_back(repeat->nativeMicros);
      figures.repeatHandledMillis.push_back(repeat->handledMillis);
      figures.firstBytes = first->bytes;
      figures.repeatBytes = repeat->bytes;
    }
    return figures;
  }

  // With nothing cached, from a first push until the page has every thumbnail: made off the
  // main loop and sent with the pushes that follow. Milliseconds, and the count that arrived.
  std::pair<double, int> thumbnailsArrival(int images) {
    delegate_.bridge().setSentItems(fan_, {});
    delegate_.previews().clear();
    evaluateAndWait(fan_, kCountPreviews);
    const auto start = Clock::now();
    delegate_.statePush().state(false);
    int arrived = 0;
    runUntil(
        [&] {
          auto count = evaluateAndWait(fan_, "window.__previews.size").value;
          arrived = count ? count->get<int>() : 0;
          return arrived >= images;
        },
        30);
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), arrived};
  }

 private:
  struct Push {
    double nativeMicros = 0;
    double handledMillis = 0;
    long bytes = -1;
  };

  // One push: native time of state(false); then the time until a script queued behind the
  // message is answered, which is when the page has handled it; then its size.
  std::optional<Push> push() {
    if (!evaluateAndWait(fan_, "window.__stateBytes = []; true").value) {
      return std::nullopt;
    }
    Push result;
    const auto start = Clock::now();
    delegate_.statePush().state(false);
    const auto sent = Clock::now();
    if (!evaluateAndWait(fan_, "true").value) {
      return std::nullopt;
    }
    const auto handled = Clock::now();
    result.nativeMicros = std::chrono::duration<double, std::micro>(sent - start).count();
    result.handledMillis = std::chrono::duration<double, std::milli>(handled - start).count();
    auto bytes = evaluateAndWait(fan_, "window.__stateBytes").value;
    if (bytes && bytes->is_array() && !bytes->empty()) {
      result.bytes = bytes->front().get<long>();
    }
    return result;
  }

  AppDelegate& delegate_;
  WebView& fan_;
};

// `firstCarries` says what the first push holds, as the run arranged it.
void report(const char* title, const char* firstCarries, const Figures& figures) {
  std::printf("%s (%zu pushes each)\n", title, figures.firstMicros.size());
  std::printf(
      "  first push (%s):\n"
      "                                   native %8.1f us median (min %.1f)  "
      "handled by the page %6.2f ms  %8ld bytes\n",
      firstCarries, median(figures.firstMicros),
      figures.firstMicros.empty() ? 0 : *std::ranges::min_element(figures.firstMicros),
      median(figures.firstHandledMillis), figures.firstBytes);
  std::printf(
      "  repeated push (only thumbnails made since the first):\n"
      "                                   native %8.1f us median (min %.1f)  "
      "handled by the page %6.2f ms  %8ld bytes\n",
      median(figures.repeatMicros),
      figures.repeatMicros.empty() ? 0 : *std::ranges::min_element(figures.repeatMicros),
      median(figures.repeatHandledMillis), figures.repeatBytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: state_push_bench <NativeUI folder> [repeats]\n");
    return 2;
  }
  const int repeats = argc == 3 ? std::max(1, std::atoi(argv[2])) : 25;
  const fs::path home = brindlet::bench::makeScratchHome("brindlet-state-bench", true);
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "state_push_bench needs a display\n");
    return 1;
  }

  int status = 0;
  {
    brindlet::Application application;
    // "--smoke-test" last, without a folder: testing mode, but no self-check runs.
    AppDelegate delegate(application, {"brindlet", "--ui-root", argv[1], "--smoke-test"});
    delegate.applicationDidFinishLaunching();
    const bool ready =
        delegate.fan().view() &&
        runUntil([&] { return delegate.bridge().isReady(*delegate.fan().view()); }, 30);
    Bench bench(delegate);
    if (!ready || !bench.startRecording()) {
      std::fprintf(stderr, "the fan's page did not become ready\n");
      status = 1;
    } else {
      std::printf("state(focus: false) with %d notes, fan view ready (%zu ready views)\n\n", kNotes,
                  delegate.bridge().readyCount());
      bench.fill(0, false);
      report("30 text notes (120 B to 3 KB each)", "every note's text",
             bench.measure(repeats, false));
      bench.fill(10, true);
      const auto cached = bench.measure(repeats, false);
      report("20 text + 10 image notes (1600x1000), thumbnails cached",
             "every note's text, name and thumbnail", cached);
      const auto cold = bench.measure(repeats, true);
      report("20 text + 10 image notes (1600x1000), thumbnail cache empty before each first push",
             "texts and names; no thumbnail yet, they follow as the worker makes them", cold);
      std::vector<double> arrivals;
      int arrived = 0;
      for (int run = 0; run < std::min(repeats, 5); ++run) {
        const auto [ms, count] = bench.thumbnailsArrival(10);
        arrived = count;
        if (count < 10) {
          break;
        }
        arrivals.push_back(ms);
      }
      if (arrived < 10) {
        std::fprintf(stderr, "only %d of 10 thumbnails reached the page within 30 s\n", arrived);
        status = 1;
      } else {
        std::printf(
            "  thumbnail cache empty: first push until all 10 thumbnails are on the page: "
            "%.0f ms median (min %.0f, max %.0f; %zu runs)\n",
            median(arrivals), *std::ranges::min_element(arrivals),
            *std::ranges::max_element(arrivals), arrivals.size());
      }
      // The push runs on the main loop from start to end: its native time is the stall.
      std::printf(
          "TABLE|first push, 10 new 1600x1000 images, thumbnails cached on arrival: main-loop "
          "stall, ms|%.3f|-\n",
          median(cached.firstMicros) / 1000);
      std::printf(
          "TABLE|first push, 10 new 1600x1000 images, no thumbnail cached (none in it): "
          "main-loop stall, ms|%.3f|-\n",
          median(cold.firstMicros) / 1000);
      if (!arrivals.empty()) {
        std::printf(
            "TABLE|no thumbnail cached: first push until all 10 thumbnails are on the page, "
            "ms|%.0f|-\n",
            median(arrivals));
      }
    }
    delegate.applicationWillTerminate();
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
