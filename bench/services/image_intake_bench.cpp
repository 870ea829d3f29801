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
#include "Pasteboard.h"
#include "Thumbnail.h"
#include "support/TimedPasteboard.h"

namespace {

using brindlet::bench::TimedPasteboard;

using namespace brindlet;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A photo-like picture: smooth gradients with mild grain (noise = true: incompressible).
void writePicture(const std::string& path, int width, int height, bool noise,
                  const char* compression) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  GRand* rand = g_rand_new_with_seed(11);
  for (int y = 0; y < height; ++y) {
    guchar* row = pixels + std::size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      if (noise) {
        guint32 value = g_rand_int(rand);
        std::memcpy(row + 3 * x, &value, 3);
      } else {
        int grain = int(g_rand_int_range(rand, -6, 7));
        row[3 * x] = guchar(std::clamp(255 * x / width + grain, 0, 255));
        row[3 * x + 1] = guchar(std::clamp(255 * y / height + grain, 0, 255));
        row[3 * x + 2] = guchar(std::clamp(128 + grain + (x ^ y) % 32, 0, 255));
      }
    }
  }
  g_rand_free(rand);
  gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, "compression", compression, nullptr);
  g_object_unref(pixbuf);
}

// gdk-pixbuf's own: decode the file, then scale it to the thumbnail size.
void pixbufDecodeAndScale(const std::string& path) {
  GdkPixbuf* full = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  auto size =
      thumbnailSize(gdk_pixbuf_get_width(full), gdk_pixbuf_get_height(full), kThumbnailMaxEdge);
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, size->width, size->height, GDK_INTERP_BILINEAR);
  g_object_unref(scaled);
  g_object_unref(full);
}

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
    auto path = (folder / ("picture-" + std::to_string(width) + ".png")).string();
    writePicture(path, width, height, false, "6");
    // Alternated, so both see the same machine load.
    std::vector<double> ourTimes;
    std::vector<double> pixbufTimes;
    for (int i = 0; i < runs; ++i) {
      ourTimes.push_back(timeMedian(1, [&] { encodeThumbnailDataURI(path, kThumbnailMaxEdge); }));
      pixbufTimes.push_back(timeMedian(1, [&] { pixbufDecodeAndScale(path); }));
    }
    double ours = median(ourTimes);
    double pixbuf = median(pixbufTimes);
    std::printf("  %dx%d PNG (%.1f MB): thumbnail %.1f ms, gdk-pixbuf %.1f ms, ratio %.2f\n", width,
                height, double(std::filesystem::file_size(path)) / 1e6, ours, pixbuf,
                ours / pixbuf);
    std::printf(
        "TABLE|thumbnail of a %dx%d PNG, ms (baseline: gdk-pixbuf decode + scale)|%.3f|%.3f\n",
        width, height, ours, pixbuf);
  }
}

class Owner {
 public:
  Owner(const std::string& path, const std::string& type) {
    const char* argv[] = {"xclip",      "-quiet", "-selection", "clipboard", "-t",
                          type.c_str(), "-i",     path.c_str(), nullptr};
    auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                             G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, flags, nullptr, nullptr, &pid_,
                  nullptr);
  }
  ~Owner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  GPid pid_ = 0;
};

bool runUntil(const std::function<bool()>& done, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  // Wakes the blocking iteration now and then, so the deadline is seen with nothing else to do.
  guint wake = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && Clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(wake);
  return done();
}

// Records the longest gap between turns of a 1 ms repeating timer while it exists.
class StallMeter {
 public:
  StallMeter() { source_ = g_timeout_add(1, tick, this); }
  ~StallMeter() { g_source_remove(source_); }
  double longestMs() const { return longest_; }
  // Gaps over 40 ms: when they ended (ms since the meter started) and how long they were.
  std::string longGaps() const {
    std::string text;
    for (auto [at, gap] : gaps_) {
      text += " " + std::to_string(int(at)) + ":" + std::to_string(int(gap));
    }
    return text;
  }

 private:
  static gboolean tick(gpointer data) {
    auto* meter = static_cast<StallMeter*>(data);
    auto now = Clock::now();
    double gap = std::chrono::duration<double, std::milli>(now - meter->last_).count();
    meter->longest_ = std::max(meter->longest_, gap);
    if (gap > 40) {
      meter->gaps_.emplace_back(
          std::chrono::duration<double, std::milli>(now - meter->start_).count(), gap);
    }
    meter->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
  double longest_ = 0;
  std::vector<std::pair<double, double>> gaps_;
};

struct IntakeRun {
  double deliveredMs = -1;  // copy (xclip started) to onImage
  double longestStallMs = 0;
  double askedMs = 0, answeredMs = 0;
  std::string longGaps;
  std::size_t pngBytes = 0;
  std::string thumbnailSize;
};

// Puts the file on the clipboard and measures until the intake delivers it, with a 1 ms
// repeating timer recording the longest gap between its turns.
IntakeRun intakeOf(Pasteboard& general, const std::string& path) {
  TimedPasteboard pasteboard(general);
  ClipboardIntake intake(pasteboard);
  IntakeRun run;
  bool delivered = false;
  auto start = Clock::now();
  intake.onImage = [&](ClipboardIntake::Payload payload) {
    run.deliveredMs = millisecondsSince(start);
    run.pngBytes = payload.pngData.size();
    run.thumbnailSize = payload.thumbnailDataURI.empty() ? "none" : "made";
    delivered = true;
  };
  intake.start();
  StallMeter meter;
  start = Clock::now();
  Owner owner(path, "image/png");
  runUntil([&] { return delivered; }, 120);
  run.longestStallMs = meter.longestMs();
  run.longGaps = meter.longGaps();
  run.askedMs = std::chrono::duration<double, std::milli>(pasteboard.asked - start).count();
  run.answeredMs = std::chrono::duration<double, std::milli>(pasteboard.answered - start).count();
  return run;
}

void intake(const std::filesystem::path& folder, int runs) {
  auto pasteboard = makeGeneralPasteboard();
  std::printf("Clipboard intake (xclip offers image/png; copy to onImage, 0.5 s polling)\n");

  auto photo = (folder / "photo-4000.png").string();
  writePicture(photo, 4000, 3000, false, "6");
  std::vector<double> delivered;
  std::vector<double> stalls;
  for (int i = 0; i < runs; ++i) {
    auto run = intakeOf(*pasteboard, photo);
    delivered.push_back(run.deliveredMs);
    stalls.push_back(run.longestStallMs);
  }
  double pixbuf = timeMedian(runs, [&] { pixbufDecodeAndScale(photo); });
  std::printf(
      "  4000x3000 PNG (%.1f MB): payload with thumbnail after %.0f ms (median; includes up to "
      "500 ms of polling), gdk-pixbuf decode + scale %.0f ms, longest main-loop stall %.1f ms\n",
      double(std::filesystem::file_size(photo)) / 1e6, median(delivered), pixbuf, median(stalls));
  std::printf("TABLE|copied 4000x3000 PNG: longest main-loop stall, ms|%.3f|-\n", median(stalls));

  auto big = (folder / "noise-big.png").string();
  writePicture(big, 5700, 5700, true, "1");
  {
    // The transfer alone: GTK's asynchronous request, with nothing decoded.
    Owner owner(big, "image/png");
    runUntil([] { return false; }, 1.0);
    StallMeter meter;
    bool read = false;
    std::size_t bytes = 0;
    auto start = Clock::now();
    double readMs = 0;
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
  std::printf("    read asked at %.0f ms, answered at %.0f ms; gaps over 40 ms (end:length):%s\n",
              run.askedMs, run.answeredMs, run.longGaps.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "image_intake_bench needs a display (tests/gui/with-display.sh)\n");
    return 1;
  }
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  gchar* made = g_dir_make_tmp("brindlet-image-bench-XXXXXX", nullptr);
  std::filesystem::path folder = made;
  g_free(made);
  thumbnails(folder, runs);
  intake(folder, runs);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
