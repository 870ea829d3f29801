// Copied image to stored note, as the shell takes it: xclip offers a PNG on the clipboard, the
// intake hears of the owner change, reads, decodes, re-encodes and thumbnails it, and the
// handler stores it in a session store. Figures, side by side with gdk-pixbuf's own decode +
// scale of the same file:
//   - copy -> stored note and read asked -> stored;
//   - the worker's stages, timed one by one on the same file;
//   - the longest main-loop stall (gaps of a 1 ms repeating timer) during a ~100 MB intake.
// Needs a display and xclip: tests/gui/with-display.sh build/bench/clipboard_note_bench [runs]

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ClipboardIntake.h"
#include "Image.h"
#include "MainLoopRun.h"
#include "Median.h"
#include "Pasteboard.h"
#include "SessionStore.h"
#include "Thumbnail.h"
#include "support/ClipboardBench.h"
#include "support/PhotoImage.h"
#include "support/TimedPasteboard.h"

namespace {

using brindlet::bench::ClipboardOwner;
using brindlet::bench::pixbufDecodeAndScale;
using brindlet::bench::StallMeter;
using brindlet::bench::TimedPasteboard;
using brindlet::testing::median;
using brindlet::testing::runUntil;

using namespace brindlet;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

template <typename Work>
double timed(Work work) {
  const auto start = Clock::now();
  work();
  return msBetween(start, Clock::now());
}

struct IntakeRun {
  double copyToStoredMs = -1;
  double askedToStoredMs = -1;
  double readMs = -1;  // read asked -> the image's bytes are here
  double storeMs = 0;
  double longestStallMs = 0;
};

// Copies the file, then runs the main loop until the intake's image is stored as a note (the
// shell's handler: store the PNG, keep the thumbnail).
IntakeRun intakeToNote(Pasteboard& general, SessionStore& store, const std::string& path,
                       double timeout) {
  TimedPasteboard pasteboard(general);
  IntakeRun run;
  bool stored = false;
  Clock::time_point copied;
  brindlet::JsonString thumbnail;
  ClipboardIntake intake(
      pasteboard,
      {.onImage =
           [&](ClipboardIntake::Payload payload) {
             const auto start = Clock::now();
             const std::string_view png(reinterpret_cast<const char*>(payload.pngData.data()),
                                        payload.pngData.size());
             store.addPNG(png, payload.title, "main", payload.width, payload.height, std::nullopt);
             thumbnail = std::move(payload.thumbnailDataURI);
             const auto end = Clock::now();
             run.storeMs = msBetween(start, end);
             run.copyToStoredMs = msBetween(copied, end);
             run.askedToStoredMs = msBetween(pasteboard.asked, end);
             run.readMs = msBetween(pasteboard.asked, pasteboard.answered);
             stored = true;
           },
       .prepareNote = {}});
  intake.start();
  StallMeter meter;
  copied = Clock::now();
  ClipboardOwner owner(path, "image/png");
  runUntil([&] { return stored; }, timeout);
  // The gap that the handler itself caused ends at the timer's next turn.
  runUntil([] { return false; }, 0.05);
  run.longestStallMs = meter.longestMs();
  return run;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void photo(Pasteboard& general, SessionStore& store, const fs::path& folder, int runs) {
  const auto path = (folder / "photo-4000.png").string();
  bench::writePhotoPNG(path, 4000, 3000, false, "6");
  const auto bytes = readFile(path);
  std::printf("4000x3000 photo-like PNG (%.1f MB), median of %d\n", double(bytes.size()) / 1e6,
              runs);

  std::vector<double> copyToStored, askedToStored, reading, storing, stalls, pixbuf;
  for (int i = 0; i < runs; ++i) {
    const auto run = intakeToNote(general, store, path, 60);
    copyToStored.push_back(run.copyToStoredMs);
    askedToStored.push_back(run.askedToStoredMs);
    reading.push_back(run.readMs);
    storing.push_back(run.storeMs);
    stalls.push_back(run.longestStallMs);
    // Alternated with the intake, so both see the same machine load.
    pixbuf.push_back(timed([&] { pixbufDecodeAndScale(path); }));
  }
  const double reference = median(pixbuf);
  std::printf("  copy -> stored note: %.0f ms, read asked -> stored %.0f ms\n",
              median(copyToStored), median(askedToStored));
  std::printf("  gdk-pixbuf decode + scale: %.0f ms; ratio (read asked -> stored) %.2f\n",
              reference, median(askedToStored) / reference);
  std::printf(
      "  of which: reading the clipboard %.0f ms, storing on the main thread %.0f ms; "
      "longest main-loop stall %.1f ms\n",
      median(reading), median(storing), median(stalls));

  // The worker's stages on their own.
  std::vector<double> decode, reencode, thumb;
  for (int i = 0; i < runs; ++i) {
    std::optional<Image> image;
    decode.push_back(timed([&] { image = Image::decode(bytes); }));
    reencode.push_back(timed([&] { (void)image->pngData(); }));
    thumb.push_back(timed([&] { (void)ClipboardIntake::encodeThumbnailDataURI(*image, 560); }));
  }
  std::printf("  stages: decode %.0f ms, PNG re-encode %.0f ms, thumbnail %.0f ms\n",
              median(decode), median(reencode), median(thumb));
}

void large(Pasteboard& general, SessionStore& store, const fs::path& folder) {
  const auto path = (folder / "noise-big.png").string();
  bench::writePhotoPNG(path, 5700, 5700, true, "1");
  std::printf("5700x5700 noise PNG (%.1f MB)\n", double(fs::file_size(path)) / 1e6);
  const auto run = intakeToNote(general, store, path, 180);
  std::printf(
      "  copy -> stored note %.0f ms (reading the clipboard %.0f ms, storing %.0f ms on the "
      "main thread); longest main-loop stall %.1f ms\n",
      run.copyToStoredMs, run.readMs, run.storeMs, run.longestStallMs);
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "clipboard_note_bench needs a display (tests/gui/with-display.sh)\n");
    return 1;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  gchar* made = g_dir_make_tmp("brindlet-clipboard-bench-XXXXXX", nullptr);
  const fs::path folder = made;
  g_free(made);
  {
    auto general = makeGeneralPasteboard();
    SessionStore store(folder / "Sessions");
    photo(*general, store, folder, runs);
    large(*general, store, folder);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
