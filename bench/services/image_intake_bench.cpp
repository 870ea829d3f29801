// Image figures: thumbnails against gdk-pixbuf's own decode + scale of the same file, a copied
// 4000 × 3000 PNG through the clipboard intake, and the longest main-loop stall while a
// ~100 MB image is taken in. Needs a display and xclip (run under tests/gui/with-display.sh).
// Usage: image_intake_bench [runs]

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ClipboardIntake.h"
#include "MainLoopRun.h"
#include "Median.h"
#include "Pasteboard.h"
#include "Thumbnail.h"
#include "support/ClipboardBench.h"
#include "support/PhotoImage.h"
#include "support/TimedPasteboard.h"

namespace {

using brindlet::bench::ClipboardOwner;
using brindlet::bench::pixbufDecodeAndScale;
using brindlet::bench::StallMeter;
using brindlet::bench::TimedPasteboard;
using brindlet::bench::writePhotoPNG;
using brindlet::testing::median;
using brindlet::testing::runUntil;

using namespace brindlet;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the work back to back on the calling thread and gives the median in milliseconds. With runs
// = 1 that is simply the single time, which is how thumbnails() takes its alternating samples. A
// median needs at least one run, and main clamps the count accordingly.
double timeMedian(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    work();
    times.push_back(millisecondsSince(start));
  }
  return median(times);
}

void thumbnails(const std::filesystem::path& folder, int runs) {
  std::printf("Thumbnail (560 px data URI) vs gdk-pixbuf decode + bilinear scale, median of %d\n",
              runs);
  for (auto [width, height] : {std::pair{1600, 1000}, std::pair{4000, 3000}}) {
    // Only the width goes into the name, so two sizes of the same width would share one file.
    auto path = (folder / ("picture-" + std::to_string(width) + ".png")).string();
    writePhotoPNG(path, width, height, false, "6");
    // Alternated, so both see the same machine load.
    std::vector<double> ourTimes;
    std::vector<double> pixbufTimes;
    for (int i = 0; i < runs; ++i) {
      ourTimes.push_back(timeMedian(1, [&] { encodeThumbnailDataURI(path, kThumbnailMaxEdge); }));
      pixbufTimes.push_back(timeMedian(1, [&] { pixbufDecodeAndScale(path); }));
    }
    double ours = median(ourTimes);
    double pixbuf = median(pixbufTimes);
    // A ratio under 1 means the thumbnail is faster: 30 ms against 60 ms prints 0.50.
    std::printf("  %dx%d PNG (%.1f MB): thumbnail %.1f ms, gdk-pixbuf %.1f ms, ratio %.2f\n", width,
                height, double(std::filesystem::file_size(path)) / 1e6, ours, pixbuf,
                ours / pixbuf);
    // Fields are split by '|': label, our figure, baseline. intake() puts '-' where it has no
    // baseline.
    std::printf(
        "TABLE|thumbnail of a %dx%d PNG, ms (baseline: gdk-pixbuf decode + scale)|%.3f|%.3f\n",
        width, height, ours, pixbuf);
  }
}

// deliveredMs, askedMs and answeredMs share one zero, just before xclip is started, so they can be
// subtracted: asked 300, answered 900 and delivered 2500 mean 600 ms of reading and 1600 ms from
// the answer to onImage.
struct IntakeRun {
  // Stays at -1 when the wait ends without a delivery.
  double deliveredMs = -1;  // copy (xclip started) to onImage
  double longestStallMs = 0;
  double askedMs = 0, answeredMs = 0;
  std::string longGaps;
  std::size_t pngBytes = 0;
  // Holds "made" or "none", not dimensions.
  std::string thumbnailSize;
};

// Puts the file on the clipboard and measures until the intake delivers it, with a 1 ms
// repeating timer recording the longest gap between its turns.
IntakeRun intakeOf(Pasteboard& general, const std::string& path) {
  TimedPasteboard pasteboard(general);
  IntakeRun run;
  bool delivered = false;
  // The handler captures this by reference, so it must exist before the intake; the value that
  // counts is set again just before the copy.
  auto start = Clock::now();
  ClipboardIntake intake(pasteboard, {.onImage =
                                          [&](ClipboardIntake::Payload payload) {
                                            run.deliveredMs = millisecondsSince(start);
                                            run.pngBytes = payload.pngData.size();
                                            run.thumbnailSize =
                                                payload.thumbnailDataURI.empty() ? "none" : "made";
                                            delivered = true;
                                          },
                                      .prepareNote = {}});
  // Started before xclip, so that the copy is an owner change the intake can hear.
  intake.start();
  StallMeter meter;
  start = Clock::now();
  // The clock already runs, so the figure includes the constructor's owner query to the X server,
  // the spawn and xclip's reading of the file. The destructor ends xclip on return, and the next
  // run brings its own.
  ClipboardOwner owner(path, "image/png");
  runUntil([&] { return delivered; }, 120);
  run.longestStallMs = meter.longestMs();
  run.longGaps = meter.longGaps();
  run.askedMs = std::chrono::duration<double, std::milli>(pasteboard.asked - start).count();
  run.answeredMs = std::chrono::duration<double, std::milli>(pasteboard.answered - start).count();
  return run;
}

void intake(const std::filesystem::path& folder, int runs) {
  auto pasteboard = makeGeneralPasteboard();
  std::printf("Clipboard intake (xclip offers image/png; copy to onImage)\n");

  auto photo = (folder / "photo-4000.png").string();
  writePhotoPNG(photo, 4000, 3000, false, "6");
  std::vector<double> delivered;
  std::vector<double> stalls;
  for (int i = 0; i < runs; ++i) {
    auto run = intakeOf(*pasteboard, photo);
    delivered.push_back(run.deliveredMs);
    stalls.push_back(run.longestStallMs);
  }
  double pixbuf = timeMedian(runs, [&] { pixbufDecodeAndScale(photo); });
  std::printf(
      "  4000x3000 PNG (%.1f MB): payload with thumbnail after %.0f ms (median), gdk-pixbuf "
      "decode + scale %.0f ms, longest main-loop stall %.1f ms\n",
      double(std::filesystem::file_size(photo)) / 1e6, median(delivered), pixbuf, median(stalls));
  std::printf("TABLE|copied 4000x3000 PNG: longest main-loop stall, ms|%.3f|-\n", median(stalls));

  auto big = (folder / "noise-big.png").string();
  writePhotoPNG(big, 5700, 5700, true, "1");
  {
    // The transfer alone: GTK's asynchronous request, with nothing decoded.
    ClipboardOwner owner(big, "image/png");
    // Gives xclip time to load the file and take the selection; the meter and the clock start
    // afterwards, so this wait is not measured.
    runUntil([] { return false; }, 1.0);
    StallMeter meter;
    bool read = false;
    std::size_t bytes = 0;
    auto start = Clock::now();
    double readMs = 0;
    // The callback writes to locals of this block, while runUntil turns the loop that delivers it.
    // An empty result counts as 0 bytes and still ends the wait.
    pasteboard->readImage([&](std::optional<PasteboardImage> image) {
      readMs = millisecondsSince(start);
      bytes = image ? image->bytes.size() : 0;
      read = true;
    });
    runUntil([&] { return read; }, 120);
    std::printf(
        "  5700x5700 noise PNG, transfer alone: %.1f MB read in %.0f ms, longest "
        "main-loop stall %.1f ms\n",
        double(bytes) / 1e6, readMs, meter.longestMs());
  }
  auto run = intakeOf(*pasteboard, big);
  std::printf(
      "  5700x5700 noise PNG (%.1f MB): payload after %.0f ms (PNG %.1f MB, thumbnail %s), "
      "longest main-loop stall %.1f ms\n",
      double(std::filesystem::file_size(big)) / 1e6, run.deliveredMs, double(run.pngBytes) / 1e6,
      run.thumbnailSize.c_str(), run.longestStallMs);
  // Gaps are timed from the meter's start, just before the copy, so an entry 900:55 (a 55 ms gap
  // that ended at 900 ms) can be set against the asked and answered times.
  std::printf("    read asked at %.0f ms, answered at %.0f ms; gaps over 40 ms (end:length):%s\n",
              run.askedMs, run.answeredMs, run.longGaps.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // GDK heeds this only before it is initialised, so it must precede gtk_init_check.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "image_intake_bench needs a display (tests/gui/with-display.sh)\n");
    return 1;
  }
  // gtk_init_check has already taken GTK's own options out of argv. atoi gives 0 for text that is
  // not a number, and the clamp turns that into 1 run.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  gchar* made = g_dir_make_tmp("brindlet-image-bench-XXXXXX", nullptr);
  std::filesystem::path folder = made;
  g_free(made);
  thumbnails(folder, runs);
  intake(folder, runs);
  std::error_code ignored;
  // The error_code overload does not throw on a failed removal, so the benchmark still exits with
  // 0.
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
