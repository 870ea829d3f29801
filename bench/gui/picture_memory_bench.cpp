// Thirty photos copied one after another (xclip) into the real binary (build/bin/brindlet, as a
// person runs it), each becoming a picture note: the private memory of its web process
// (Private_Clean + Private_Dirty of /proc/<pid>/smaps_rollup: pages no other process maps)
// before the first copy and `settle` seconds after the last note. Against a bare WebKitGTK view
// of the same page (bare_webview_probe --message) handed the same thirty 560-pixel thumbnails
// in ONE "state" message, measured `settle` seconds after that message was delivered. The
// application has WebKit paint tiles on the processor; the bare view keeps WebKit's default
// (through GL), and is measured a second time painting on the processor too, so that the page's
// and the transport's own share shows. They take turns, run after run; each figure is min /
// median / max over the runs. Printed, never asserted; the TABLE lines feed
// bench/run-benchmarks.sh.
// Needs a display with a window manager and a session bus: tests/gui/with-display.sh.
//
//   picture_memory_bench <brindlet binary> <bare_webview_probe> <NativeUI folder> [runs]
//                        [settle seconds] [photo width] [photo height]

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BridgeMessages.h"
#include "JsonString.h"
#include "Median.h"
#include "Thumbnail.h"
#include "support/ClipboardBench.h"
#include "support/PhotoImage.h"
#include "support/ProcFiles.h"
#include "support/RunningBinary.h"

namespace {

namespace fs = std::filesystem;
using brindlet::bench::ClipboardOwner;
using brindlet::bench::figure;
using brindlet::testing::measuredOnly;
using brindlet::testing::medianOfMeasured;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 30;
// How /proc/<pid>/comm names WebKit's web process (cut to 15 characters).
constexpr const char* kWebProcessName = "WebKitWebProces";
// WebKit's switch for painting tiles on the processor, which the application sets.
constexpr const char* kProcessorPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

void sleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The private memory of the web processes under `root`, in MiB, and how many there are; -1
// when there is none.
struct WebMemory {
  double privateMiB = -1;
  int processes = 0;
};

WebMemory webMemoryUnder(pid_t root) {
  WebMemory memory;
  long kib = 0;
  for (pid_t pid : brindlet::bench::processTree(root)) {
    if (brindlet::bench::commandName(pid) != kWebProcessName) {
      continue;
    }
    if (const auto figures = brindlet::bench::memoryOf(pid)) {
      kib += figures->ussKiB;
      ++memory.processes;
    }
  }
  if (memory.processes > 0) {
    memory.privateMiB = double(kib) / 1024;
  }
  return memory;
}

// The "state" message the fan's page gets when it first sees the thirty notes, all at once.
std::string stateWithThumbnails(const std::vector<std::string>& thumbnails, int width, int height) {
  brindlet::StateFields fields;
  for (std::size_t i = 0; i < thumbnails.size(); ++i) {
    fields.items.push_back({"photo-" + std::to_string(i + 1), "image",
                            std::to_string(width) + "\u00d7" + std::to_string(height), width,
                            height, std::nullopt, brindlet::JsonString(thumbnails[i])});
  }
  fields.locale = "en";
  fields.expanded = true;
  fields.appearance = "glass";
  fields.count = static_cast<int>(thumbnails.size());
  fields.version = "0";
  return brindlet::stateMessage(fields);
}

// The real binary, then thirty copies, each waited for until its note's file exists and its
// arrival's push had half a second.
struct BrindletRun {
  double beforeMiB = -1;
  double afterMiB = -1;
  int processes = 0;
};

BrindletRun brindletRun(const std::string& binary, const fs::path& home,
                        const std::vector<fs::path>& photos, double settle) {
  BrindletRun run;
  brindlet::bench::RunningBinary app(binary, home);
  if (!app.waitUntilRunning(60, settle)) {
    std::fprintf(stderr, "brindlet did not start\n");
    return run;
  }
  run.beforeMiB = webMemoryUnder(app.pid()).privateMiB;
  for (const auto& photo : photos) {
    const auto before = app.notes();
    const auto isNew = [&](const fs::path& file) {
      return std::ranges::find(before, file) == before.end();
    };
    ClipboardOwner owner(photo.string(), "image/png");
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!std::ranges::any_of(app.notes(), isNew) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!std::ranges::any_of(app.notes(), isNew)) {
      std::fprintf(stderr, "no note for %s\n", photo.filename().c_str());
      return run;
    }
    sleepSeconds(0.5);
  }
  sleepSeconds(settle);
  const WebMemory after = webMemoryUnder(app.pid());
  run.afterMiB = after.privateMiB;
  run.processes = after.processes;
  return run;
}

// A spawned program whose standard output is read line by line; SIGTERM when it goes, and its
// web process given time to follow.
class BareView {
 public:
  BareView(const std::string& probe, const fs::path& message, const fs::path& page,
           bool processorPainting) {
    std::vector<std::string> words = {probe, "--message", message.string(), page.string()};
    std::vector<char*> argv;
    for (auto& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    gchar** environment = g_get_environ();
    environment = processorPainting ? g_environ_setenv(environment, kProcessorPainting, "1", TRUE)
                                    : g_environ_unsetenv(environment, kProcessorPainting);
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), environment, G_SPAWN_DO_NOT_REAP_CHILD,
                                  nullptr, nullptr, &pid_, nullptr, &out_, nullptr, nullptr)) {
      pid_ = 0;
    }
    g_strfreev(environment);
  }
  BareView(const BareView&) = delete;
  BareView& operator=(const BareView&) = delete;
  ~BareView() {
    if (out_ >= 0) {
      close(out_);
    }
    if (pid_ <= 0) {
      return;
    }
    const auto tree = brindlet::bench::processTree(pid_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    for (std::size_t i = 1; i < tree.size(); ++i) {
      for (int tries = 0; tries < 250 && brindlet::bench::commandName(tree[i]) != "?"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (brindlet::bench::commandName(tree[i]) != "?") {
        kill(tree[i], SIGKILL);
      }
    }
  }
  pid_t pid() const { return pid_; }

  // Reads lines until one starts with `word`; false at the end of the output.
  bool waitForLine(const std::string& word) {
    std::string line;
    char c = 0;
    while (out_ >= 0 && read(out_, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind(word, 0) == 0) {
        return true;
      }
      line.clear();
    }
    return false;
  }

 private:
  GPid pid_ = 0;
  int out_ = -1;
};

double bareRun(const std::string& probe, const fs::path& message, const fs::path& page,
               double settle, bool processorPainting) {
  BareView bare(probe, message, page, processorPainting);
  if (bare.pid() <= 0 || !bare.waitForLine("ready") || !bare.waitForLine("delivered")) {
    std::fprintf(stderr, "the bare view did not take the message\n");
    return -1;
  }
  sleepSeconds(settle);
  return webMemoryUnder(bare.pid()).privateMiB;
}

std::string spread(const std::vector<double>& values) {
  const std::vector<double> measured = measuredOnly(values);
  if (measured.empty()) {
    return "not measured";
  }
  const auto [low, high] = std::ranges::minmax(measured);
  char text[96];
  std::snprintf(text, sizeof text, "%.0f / %.0f / %.0f MiB (%zu of %zu runs)", low,
                medianOfMeasured(measured), high, measured.size(), values.size());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: picture_memory_bench <brindlet binary> <bare_webview_probe> <NativeUI "
                 "folder> [runs] [settle seconds] [photo width] [photo height]\n");
    return 2;
  }
  const std::string binary = argv[1];
  const std::string probe = argv[2];
  const fs::path page = fs::absolute(fs::path(argv[3]) / "index.html");
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  const double settle = argc > 5 ? std::max(0.0, std::atof(argv[5])) : 10;
  const int width = argc > 6 ? std::max(16, std::atoi(argv[6])) : 4000;
  const int height = argc > 7 ? std::max(16, std::atoi(argv[7])) : 3000;

  gchar* made = g_dir_make_tmp("brindlet-picture-memory-XXXXXX", nullptr);
  const fs::path home = made;
  g_free(made);

  // Thirty different photos (a copy of the same picture would replace its note), and the
  // thumbnails the application makes of them.
  std::vector<fs::path> photos;
  std::vector<std::string> thumbnails;
  for (int i = 0; i < kPictures; ++i) {
    photos.push_back(home / ("photo-" + std::to_string(i + 1) + ".png"));
    if (!brindlet::bench::writePhotoPNG(photos.back().string(), width, height, false, "1",
                                        guint32(100 + i))) {
      std::fprintf(stderr, "cannot write %s\n", photos.back().c_str());
      return 1;
    }
    thumbnails.push_back(
        brindlet::thumbnailDataURIFromBytes(readBytes(photos.back()), brindlet::kThumbnailMaxEdge)
            .value_or(""));
  }
  const fs::path message = home / "state.json";
  std::ofstream(message, std::ios::binary) << stateWithThumbnails(thumbnails, width, height);
  std::size_t thumbnailBytes = 0;
  for (const auto& thumbnail : thumbnails) {
    thumbnailBytes += thumbnail.size();
  }
  std::printf(
      "%d photo-like PNGs of %dx%d (%.1f MB each) copied one after another; thumbnails %.2f MB "
      "of data URIs in all; %d runs, measured %.0f s after the last note / the message\n",
      kPictures, width, height, double(fs::file_size(photos[0])) / 1e6,
      double(thumbnailBytes) / 1e6, runs, settle);

  std::vector<double> before, after, bare, bareOnProcessor, ratios;
  for (int run = 0; run < runs; ++run) {
    // Turns alternate which goes first, so neither always meets the machine after the other.
    BrindletRun ours;
    double baseline = -1;
    double baselineOnProcessor = -1;
    const auto measureOurs = [&] {
      ours = brindletRun(binary, home / ("app-" + std::to_string(run)), photos, settle);
    };
    const auto measureBare = [&] {
      baseline = bareRun(probe, message, page, settle, false);
      baselineOnProcessor = bareRun(probe, message, page, settle, true);
    };
    if (run % 2 == 0) {
      measureOurs();
      measureBare();
    } else {
      measureBare();
      measureOurs();
    }
    before.push_back(ours.beforeMiB);
    after.push_back(ours.afterMiB);
    bare.push_back(baseline);
    bareOnProcessor.push_back(baselineOnProcessor);
    ratios.push_back(ours.afterMiB >= 0 && baseline > 0 ? ours.afterMiB / baseline : -1);
    std::printf(
        "  run %d: brindlet's web process %s MiB before the copies, %s MiB after %d (%d web "
        "process%s); bare view with the thumbnails in one message %s MiB (tiles painted on the "
        "processor: %s MiB)\n",
        run + 1, figure(ours.beforeMiB).c_str(), figure(ours.afterMiB).c_str(), kPictures,
        ours.processes, ours.processes == 1 ? "" : "es", figure(baseline).c_str(),
        figure(baselineOnProcessor).c_str());
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);

  std::printf("  brindlet before the copies: %s (min / median / max)\n", spread(before).c_str());
  std::printf("  brindlet after %d copies:   %s\n", kPictures, spread(after).c_str());
  std::printf("  bare view, one message:    %s\n", spread(bare).c_str());
  std::printf("  the same, tiles painted on the processor: %s\n", spread(bareOnProcessor).c_str());
  std::printf("  ratio (median of the runs' ratios): %s\n",
              figure(medianOfMeasured(ratios), "%.2f").c_str());
  std::printf(
      "TABLE|web process private memory after %d copied photos (real binary), MiB (baseline: "
      "the same %d thumbnails in one message)|%s|%s\n",
      kPictures, kPictures, figure(medianOfMeasured(after)).c_str(),
      figure(medianOfMeasured(bare)).c_str());
  std::printf(
      "TABLE|web process private memory after %d copied photos (real binary), MiB (baseline: "
      "the same in one message, tiles painted on the processor as the application has them)|%s|"
      "%s\n",
      kPictures, figure(medianOfMeasured(after)).c_str(),
      figure(medianOfMeasured(bareOnProcessor)).c_str());
  return 0;
}
