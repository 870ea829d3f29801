// Large inputs as a person meets them, with the delegate running in this process outside
// testing mode (the desktop's clipboard, the real drop target, the global monitor):
//
//   copy    an 88 MB picture (4700 x 4700 RGBA noise PNG) copied by another client (xclip)
//           becomes a note while the fan's page pings the native side back to back: the longest
//           answer, the longest main-loop stall, whether the note is byte for byte what addPNG
//           makes of the same bytes, and whether the arrival push already carries its thumbnail.
//   drop    eight 4000 x 3000 pictures dragged by another client (tests/dragsource) to the top
//           edge and dropped: the longest main-loop stall, the notes' order, how many pushes
//           brought the new notes.
//   handoff a hand-off holding a 16000 x 16000 picture (a 1 MB PNG, the pixel budget): the
//           thumbnail's cost, a TIFF request for that note after it is copied (answered within
//           what stall, served after how long), and the clipboard intake of that picture copied
//           by another client (the process's high-water mark).
//   ready   launch to "ready" through brindlet_probe with that hand-off and without it.
//
// Figures are printed, never asserted; the TABLE lines feed bench/run-benchmarks.sh.
// Needs a display with a window manager and a session bus: tests/gui/with-display.sh.
//
//   large_inputs_bench copy <NativeUI folder> [runs]
//   large_inputs_bench drop <NativeUI folder> <brindlet-dragsource>
//   large_inputs_bench handoff <NativeUI folder>
//   large_inputs_bench ready <NativeUI folder> <brindlet_probe> [runs]

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "Bridge.h"
#include "ClipboardNotes.h"
#include "Drops.h"
#include "Fan.h"
#include "FileWriting.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "MainLoopRun.h"
#include "MainQueue.h"
#include "Median.h"
#include "NoteTransfer.h"
#include "PreviewCache.h"
#include "ResidentMemory.h"
#include "ScriptAnswer.h"
#include "SessionStore.h"
#include "Stores.h"
#include "WebView.h"
#include "XTestPointer.h"
#include "support/ClipboardBench.h"
#include "support/PhotoImage.h"

namespace {

namespace fs = std::filesystem;
using brindlet::AppDelegate;
using brindlet::InboxItem;
using brindlet::WebView;
using brindlet::bench::ClipboardOwner;
using brindlet::bench::StallMeter;
using brindlet::testing::evaluateAndWait;
using brindlet::testing::median;
using brindlet::testing::resetResidentHighWater;
using brindlet::testing::runUntil;
using brindlet::testing::spin;
using brindlet::testing::writeFile;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident set size now or its high-water mark since the last reset, in MB.
double statusMB(const char* field) {
  return double(brindlet::testing::procStatusKilobytes(field)) / 1024;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Private data, config and cache folders, set before GLib first reads them.
fs::path makeScratchHome() {
  gchar* made = g_dir_make_tmp("brindlet-large-bench-XXXXXX", nullptr);
  fs::path home = made != nullptr ? made : "/tmp";
  g_free(made);
  for (const auto& [variable, folder] :
       {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
        std::pair{"XDG_CACHE_HOME", "cache"}}) {
    fs::create_directories(home / folder);
    g_setenv(variable, (home / folder).c_str(), TRUE);
  }
  fs::create_directories(home / "files");
  return home;
}

// An RGBA noise PNG: as large as its pixels.
void writeNoisePNG(const fs::path& path, int side) {
  auto pixbuf = brindlet::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side));
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const gsize length = gdk_pixbuf_get_byte_length(pixbuf.get());
  GRand* random = g_rand_new_with_seed(5);
  for (gsize i = 0; i + 4 <= length; i += 4) {
    const guint32 value = g_rand_int(random);
    std::memcpy(pixels + i, &value, 4);
  }
  g_rand_free(random);
  gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", nullptr, "compression", "1", nullptr);
}

// The delegate as the application runs it, with its fan's page ready.
class Running {
 public:
  explicit Running(const std::string& ui, std::vector<std::string> extra = {}) {
    std::vector<std::string> words = {"brindlet", "--ui-root", ui};
    words.insert(words.end(), extra.begin(), extra.end());
    delegate_ = std::make_unique<AppDelegate>(application_, words);
    const auto started = Clock::now();
    delegate_->applicationDidFinishLaunching();
    ready_ = delegate_->fan().view() &&
             runUntil([&] { return delegate_->bridge().isReady(*delegate_->fan().view()); }, 30);
    readyMs_ = msSince(started);
  }
  ~Running() { delegate_->applicationWillTerminate(); }

  bool ready() const { return ready_; }
  double readyMs() const { return readyMs_; }
  AppDelegate& delegate() { return *delegate_; }
  WebView& fan() { return *delegate_->fan().view(); }
  brindlet::SessionStore& store() { return *delegate_->stores().notes(); }

 private:
  brindlet::Application application_;
  std::unique_ptr<AppDelegate> delegate_;
  bool ready_ = false;
  double readyMs_ = 0;
};

// On the fan's page: pings (a "copy" of a note that does not exist, which the native side
// answers with an "error") sent back to back, each answer timed; and every "state" noted with
// the ids it lists and which of them carry a preview.
constexpr const char* kPageProbe = R"JS((() => {
  if (!window.__probe) {
    const probe = window.__probe = {running: false, waiting: false, sent: 0, answers: [],
                                    states: []};
    const deliver = window.brindletReceive;
    const send = () => {
      probe.waiting = true;
      probe.sent = performance.now();
      window.webkit.messageHandlers.brindlet.postMessage({type: 'copy', id: 'bench-ping'});
    };
    window.brindletReceive = (message) => {
      if (message && message.type === 'error' && probe.waiting) {
        probe.waiting = false;
        probe.answers.push(performance.now() - probe.sent);
        if (probe.running) {
          setTimeout(send, 0);
        }
        return;
      }
      if (message && message.type === 'state') {
        probe.states.push((message.items || []).map(
            (item) => [item.id, typeof item.preview === 'string' && item.preview.length > 0]));
      }
      return deliver(message);
    };
    probe.start = () => { probe.answers = []; probe.running = true; if (!probe.waiting) send(); };
    probe.stop = () => { probe.running = false; };
  }
  window.__probe.states = [];
  return true;
})())JS";

struct Pings {
  std::size_t count = 0;
  double longestMs = 0;
  double medianMs = 0;
};

Pings pingsOf(const Json& answers) {
  Pings pings;
  std::vector<double> values;
  for (const auto& answer : answers) {
    values.push_back(answer.get<double>());
  }
  pings.count = values.size();
  pings.longestMs = values.empty() ? 0 : *std::ranges::max_element(values);
  pings.medianMs = median(values);
  return pings;
}

// The page's states since the probe was installed: for one note id, the index of the first
// state that listed it and whether that one carried its preview.
std::pair<int, bool> firstListing(const Json& states, const std::string& id) {
  for (std::size_t i = 0; i < states.size(); ++i) {
    for (const auto& entry : states[i]) {
      if (entry[0] == id) {
        return {int(i), entry[1].get<bool>()};
      }
    }
  }
  return {-1, false};
}

int copy(const std::string& ui, int runs, const fs::path& home) {
  const fs::path picture = home / "files" / "noise-4700.png";
  writeNoisePNG(picture, 4700);
  const std::string bytes = readFile(picture);
  // What addPNG stores for this copy: a whole PNG is kept as it came.
  const std::string& expected = bytes;

  Running app(ui);
  if (!app.ready() || !app.delegate().clipboard().collecting()) {
    std::fprintf(stderr, "the fan's page did not become ready, or images are not collected\n");
    return 1;
  }
  std::printf("4700x4700 RGBA noise PNG, %.1f MB, copied by xclip; %d runs\n",
              double(bytes.size()) / 1e6, runs);
  std::vector<double> longest, stalls, arrivals;
  bool identical = true;
  bool thumbnailFirst = true;
  std::size_t pingsAnswered = 0;
  for (int run = 0; run < runs; ++run) {
    app.store().clear();
    evaluateAndWait(app.fan(), kPageProbe);
    double storedMs = -1;
    std::string gaps;
    {
      // Started first: forking this large process is the benchmark's own cost, and the copy is
      // only seen once the main loop turns again.
      const auto copied = Clock::now();
      ClipboardOwner owner(picture.string(), "image/png");
      StallMeter meter;
      evaluateAndWait(app.fan(), "window.__probe.start(), true");
      runUntil([&] { return !app.store().items().empty(); }, 120);
      storedMs = msSince(copied);
      spin(0.5);  // the arrival push reaches the page
      evaluateAndWait(app.fan(), "window.__probe.stop(), true");
      stalls.push_back(meter.longestMs());
      gaps = meter.longGaps();
    }
    spin(0.2);
    const auto pings = pingsOf(*evaluateAndWait(app.fan(), "window.__probe.answers").value);
    const auto states = *evaluateAndWait(app.fan(), "window.__probe.states").value;
    if (app.store().items().empty()) {
      std::fprintf(stderr, "run %d: no note\n", run + 1);
      return 1;
    }
    const InboxItem note = app.store().items().back();
    const bool same = readFile(note.fileURL) == expected &&
                      note.contentHash == brindlet::SessionStore::contentHash(expected);
    const auto [firstState, withPreview] = firstListing(states, note.id);
    identical = identical && same;
    thumbnailFirst = thumbnailFirst && firstState >= 0 && withPreview;
    longest.push_back(pings.longestMs);
    arrivals.push_back(storedMs);
    pingsAnswered += pings.count;
    std::printf(
        "  run %d: note after %.0f ms; %zu pings, longest answer %.1f ms (median %.1f); longest "
        "main-loop stall %.1f ms; file %s addPNG's; arrival push %s its thumbnail\n",
        run + 1, storedMs, pings.count, pings.longestMs, pings.medianMs, stalls.back(),
        same ? "identical to" : "DIFFERENT from", withPreview ? "carries" : "LACKS");
    if (!gaps.empty()) {
      std::printf("    main-loop gaps over 40 ms (ended at ms:lasted ms):%s\n", gaps.c_str());
    }
  }
  std::printf(
      "  longest answer to a ping: %.1f ms (worst run), main-loop stall %.1f ms (worst run), "
      "note after %.0f ms (median)\n",
      *std::ranges::max_element(longest), *std::ranges::max_element(stalls), median(arrivals));
  std::printf("TABLE|88 MB copied picture becomes a note: longest answer to a ping, ms|%.1f|-\n",
              *std::ranges::max_element(longest));
  std::printf(
      "TABLE|88 MB copied picture: note identical to addPNG's, thumbnail in the arrival "
      "push (1 = yes)|%d|-\n",
      identical && thumbnailFirst && pingsAnswered > 0 ? 1 : 0);
  return 0;
}

// A helper process whose standard output is read line by line while the main loop turns.
class Helper {
 public:
  explicit Helper(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const auto& word : words) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    int out = -1;
    if (g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                 GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
                                 nullptr, nullptr, &pid_, nullptr, &out, nullptr, nullptr)) {
      out_ = out;
      fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
  }
  ~Helper() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }

    if (out_ >= 0) {
      close(out_);
    }
  }
  // The next line starting with `prefix`, or "" after `seconds`.
  std::string waitForLine(const std::string& prefix, double seconds) {
    std::string found;
    // The pipe is no main-loop source: look at it every few milliseconds.
    const auto look = brindlet::MainQueue::every(0.005, [] {});
    runUntil(
        [&] {
          char chunk[512];
          ssize_t got = 0;
          while (out_ >= 0 && (got = read(out_, chunk, sizeof chunk)) > 0) {
            pending_.append(chunk, std::size_t(got));
          }
          for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.rfind(prefix, 0) == 0) {
              found = line;
              return true;
            }
          }
          return false;
        },
        seconds);
    return found;
  }

 private:
  GPid pid_ = 0;
  int out_ = -1;
  std::string pending_;
};

int drop(const std::string& ui, const std::string& dragSource, const fs::path& home) {
  std::vector<std::string> words = {dragSource, "--at", "100,400"};
  std::vector<std::string> names;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "photo-" + std::to_string(i) + ".png";
    const fs::path path = home / "files" / name;
    brindlet::bench::writePhotoPNG(path.string(), 4000, 3000, false, "6", guint32(i));
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    words.insert(words.end(), {"--uri", uri});
    g_free(uri);
    names.push_back(name);
  }
  std::printf("Eight 4000x3000 photo-like PNGs (%.1f MB each) dropped on the top edge\n",
              double(fs::file_size(home / "files" / names[0])) / 1e6);

  Running app(ui);
  if (!app.ready()) {
    std::fprintf(stderr, "the fan's page did not become ready\n");
    return 1;
  }
  app.store().clear();
  evaluateAndWait(app.fan(), kPageProbe);
  Helper source(words);
  int x = 0, y = 0, width = 0, height = 0;
  if (std::sscanf(source.waitForLine("ready", 10).c_str(), "ready %d %d %d %d", &x, &y, &width,
                  &height) != 4) {
    std::fprintf(stderr, "the drag source did not show its window\n");
    return 1;
  }
  brindlet::testing::XTestPointer pointer;
  pointer.moveTo(x + width / 2, y + height / 2);
  spin(0.3);
  pointer.button(true);
  spin(0.3);
  pointer.moveTo(640, 2);
  if (!runUntil([&] { return app.delegate().state().dropArmed(); }, 3)) {
    std::fprintf(stderr, "the drag did not arm the drop target\n");
    return 1;
  }
  pointer.glideTo(660, 3);
  if (!runUntil([&] { return app.delegate().state().dropHovering(); }, 3)) {
    std::fprintf(stderr, "the drag did not enter the drop target\n");
    return 1;
  }
  spin(0.2);
  StallMeter meter;
  const auto dropped = Clock::now();
  pointer.button(false);
  const bool ended = !source.waitForLine("ended", 60).empty();
  const double endedMs = msSince(dropped);
  runUntil([&] { return app.store().items().size() >= names.size(); }, 60);
  const double storedMs = msSince(dropped);
  spin(0.5);
  const double stall = meter.longestMs();

  std::vector<std::string> stored;
  std::set<std::string> ids;
  for (const auto& note : app.store().items()) {
    stored.push_back(note.fileURL.filename().string());
    ids.insert(note.id);
  }
  const auto states = *evaluateAndWait(app.fan(), "window.__probe.states").value;
  std::set<int> bringing;
  for (const auto& id : ids) {
    bringing.insert(firstListing(states, id).first);
  }
  const bool inOrder = stored == names;
  std::printf(
      "  source told the drop is finished after %.0f ms (%s); notes stored after %.0f ms; longest "
      "main-loop stall %.1f ms%s\n",
      endedMs, ended ? "its drag ended" : "NO END SEEN", storedMs, stall,
      meter.longGaps().empty() ? "" : (" (gaps over 40 ms:" + meter.longGaps() + ")").c_str());
  std::printf("  %zu notes, %s drop order, brought by %zu push(es)\n", stored.size(),
              inOrder ? "in" : "NOT IN", bringing.size());
  std::printf("TABLE|drop of eight 4000x3000 pictures: longest main-loop stall, ms|%.1f|-\n",
              stall);
  std::printf(
      "TABLE|drop of eight 4000x3000 pictures: notes in order, one arrival (1 = yes)|%d|-\n",
      inOrder && stored.size() == names.size() && bringing.size() == 1 ? 1 : 0);
  return 0;
}

// A hand-off folder under the data root holding the given picture files (and one text note).
fs::path makeHandoff(const fs::path& home,
                     const std::vector<std::pair<std::string, fs::path>>& pictures) {
  const fs::path area = home / "data" / "Brindlet" / "UpdateHandoffs";
  gchar* uuid = g_uuid_string_random();
  const fs::path folder = area / g_ascii_strup(uuid, -1);
  g_free(uuid);
  fs::create_directories(folder);
  Json manifest = Json::array({"note.txt"});
  writeFile(folder / "note.txt", "carried over");
  for (const auto& [name, source] : pictures) {
    fs::copy_file(source, folder / name);
    manifest.push_back(name);
  }
  writeFile(folder / "manifest.json", manifest.dump());
  return folder;
}

// `xclip -o -t type` while the main loop turns: the bytes, or nothing when refused.
std::optional<std::string> readClipboard(const std::string& type, const fs::path& scratch) {
  const fs::path output = scratch / "xclip-output";
  const std::string command =
      "xclip -o -selection clipboard -t '" + type + "' > '" + output.string() + "' 2>/dev/null";
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  GPid pid = 0;
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                     nullptr, &pid, nullptr)) {
    return std::nullopt;
  }
  int status = -1;
  const auto look = brindlet::MainQueue::every(0.005, [] {});
  runUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return readFile(output);
}

int handoff(const std::string& ui, const fs::path& home) {
  const fs::path huge = home / "files" / "solid-16000.png";
  {
    const auto png = brindlet::testing::solidPng(16000, 16000, 0x3366ccff);
    writeFile(huge, png);
  }
  std::printf("A hand-off with a 16000x16000 picture (%.1f MB PNG, %.0f MB decoded)\n",
              double(fs::file_size(huge)) / 1e6, 16000.0 * 16000 * 3 / 1e6);
  const fs::path folder = makeHandoff(home, {{"huge.png", huge}});
  resetResidentHighWater();
  Running app(ui, {"--restore-session", folder.string()});
  if (!app.ready()) {
    std::fprintf(stderr, "the fan's page did not become ready\n");
    return 1;
  }
  const auto items = app.store().items();
  const auto picture = std::find_if(items.begin(), items.end(),
                                    [](const InboxItem& note) { return note.kind() == "image"; });
  if (picture == items.end()) {
    std::fprintf(stderr, "the picture was not restored\n");
    return 1;
  }
  const auto started = Clock::now();
  runUntil([&] { return app.delegate().previews().cached(picture->fileURL).has_value(); }, 60);
  std::printf(
      "  \"ready\" %.0f ms after the delegate started; the thumbnail followed %.0f ms later; "
      "high-water mark %.0f MB\n",
      app.readyMs(), msSince(started), statusMB("VmHWM:"));

  // The note copied, then asked for as TIFF until it is served.
  StallMeter meter;
  const auto copied = Clock::now();
  app.delegate().transfer().copy(*picture);
  std::optional<std::string> tiff;
  int refused = 0;
  double servedMs = 0;
  for (int attempt = 0; attempt < 60 && !tiff; ++attempt) {
    tiff = readClipboard("image/tiff", home / "files");
    if (!tiff) {
      ++refused;
      spin(0.2);
    }
  }
  servedMs = msSince(copied);
  const double tiffStall = meter.longestMs();
  std::printf(
      "  copied, then asked for image/tiff: %d request(s) refused while it was being made, %s "
      "after %.0f ms (%.1f MB); longest main-loop stall %.1f ms\n",
      refused, tiff ? "served" : "NOT served", servedMs, tiff ? double(tiff->size()) / 1e6 : 0.0,
      tiffStall);
  std::printf("TABLE|TIFF of a 16000x16000 note: longest main-loop stall, ms|%.1f|-\n", tiffStall);

  // Another client copies the same picture: the intake decodes it whole (768 MB) to re-encode.
  app.store().clear();
  spin(0.5);
  resetResidentHighWater();
  const double before = statusMB("VmRSS:");
  StallMeter intakeMeter;
  const auto offered = Clock::now();
  {
    ClipboardOwner owner(huge.string(), "image/png");
    runUntil([&] { return !app.store().items().empty(); }, 120);
  }
  const double peak = statusMB("VmHWM:");
  std::printf(
      "  copied by another client: note after %.0f ms; resident %.0f MB before, high-water "
      "%.0f MB during the intake; longest main-loop stall %.1f ms\n",
      msSince(offered), before, peak, intakeMeter.longestMs());
  std::printf(
      "TABLE|clipboard intake of a 16000x16000 picture: process high-water mark, MB|%.0f|-\n",
      peak);
  return 0;
}

// Launch to "ready" through the real entry point's probe, with and without the picture.
int ready(const std::string& ui, const std::string& probe, int runs, const fs::path& home) {
  const fs::path huge = home / "files" / "solid-16000.png";
  const fs::path small = home / "files" / "small.png";
  {
    const auto png = brindlet::testing::solidPng(16000, 16000, 0x3366ccff);
    writeFile(huge, png);
    const auto other = brindlet::testing::solidPng(640, 480, 0x3366ccff);
    writeFile(small, other);
  }
  std::printf(
      "Launch to \"ready\" (brindlet_probe), a hand-off with a 640x480 picture or with a "
      "16000x16000 one, %d alternating runs each\n",
      runs);
  std::vector<double> with, without;
  for (int run = 0; run < runs * 2; ++run) {
    const bool large = run % 2 == 1;
    const fs::path folder = makeHandoff(home, {{"picture.png", large ? huge : small}});
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    g_setenv("BRINDLET_BENCH_LAUNCH_NS",
             std::to_string(std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec).c_str(), TRUE);
    Helper launched(
        {probe, "--exit-at-ready", "--ui-root", ui, "--restore-session", folder.string()});
    const std::string line = launched.waitForLine("ready", 60);
    double sinceLaunch = -1;
    double sinceStart = -1;
    if (std::sscanf(line.c_str(), "ready %lf %lf", &sinceLaunch, &sinceStart) != 2) {
      std::fprintf(stderr, "run %d: no ready line\n", run + 1);
      continue;
    }
    (large ? with : without).push_back(sinceLaunch);
    spin(0.5);  // the probe quits through its shut-down
  }
  g_unsetenv("BRINDLET_BENCH_LAUNCH_NS");
  if (with.empty() || without.empty()) {
    return 1;
  }
  std::printf("  without the large picture: %.0f ms median (min %.0f, max %.0f)\n", median(without),
              *std::ranges::min_element(without), *std::ranges::max_element(without));
  std::printf("  with it: %.0f ms median (min %.0f, max %.0f); ratio %.2f\n", median(with),
              *std::ranges::min_element(with), *std::ranges::max_element(with),
              median(with) / median(without));
  std::printf(
      "TABLE|launch to \"ready\" with a 16000x16000 picture handed off, ms (baseline: a "
      "640x480 one)|%.0f|%.0f\n",
      median(with), median(without));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: large_inputs_bench copy|drop|handoff|ready <NativeUI folder> "
                 "[brindlet-dragsource | brindlet_probe] [runs]\n");
    return 2;
  }
  const std::string section = argv[1];
  const std::string ui = argv[2];
  const fs::path home = makeScratchHome();
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "large_inputs_bench needs a display\n");
    return 1;
  }
  int status = 2;
  if (section == "copy") {
    status = copy(ui, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3, home);
  } else if (section == "drop" && argc > 3) {
    status = drop(ui, argv[3], home);
  } else if (section == "handoff") {
    status = handoff(ui, home);
  } else if (section == "ready" && argc > 3) {
    status = ready(ui, argv[3], argc > 4 ? std::max(1, std::atoi(argv[4])) : 5, home);
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
