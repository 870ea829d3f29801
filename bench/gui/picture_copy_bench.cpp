// An 88 MB picture (4700 x 4700 RGBA noise PNG) copied by another client (xclip), as the real
// application meets it: brindlet_probe runs the application's own entry point outside testing
// mode, and everything is observed from outside its process:
//
//   note     from the copy (xclip taking the clipboard) to the note's file in the session folder
//   memory   the process's high-water mark (VmHWM, reset through /proc/<pid>/clear_refs before
//            each copy)
//   stalls   the longest answer of its main loop to a D-Bus call (org.gtk.Actions.List on the
//            application's own bus name, one every 5 ms from a thread of this program)
//            from the copy to one second after the note, and in the second after the note
//            (the arrival push). The calls take a part of the main loop's time, so they run
//            only in a second copy of the same picture; note and memory come from the copy
//            made without them.
//   page     the longest round trip of a script call to the fan's page (the probe sends one
//            every 5 ms once the last is answered, --page-pings) over the same stretch: it
//            travels behind the arrival's push, so it waits for the page to take that in.
//   late     how many of those answers took over 16 ms, and how many round trips over 50 ms:
//            on a loaded machine one late call spoils only itself, where the longest follows
//            whatever the scheduler did worst
//   cpu      the main thread's processor time from the copy to a second after the note, in a
//            copy without pings (schedstat): the work the arrival puts on the main loop, which
//            other programs' load changes least
//
// The stalls and the page's round trip have their floor in the same run, the copy alternating
// with a 64x64 picture's: the fan's peek and push with a thumbnail of a few kilobytes.
// Against the floor, sampled right before each run so both meet the same machine: our X
// selection read of the same bytes alone (from PRIMARY, which the application leaves alone),
// plus one gdk-pixbuf decode of them; and the high-water mark of a small process that holds the
// bytes and decodes them once. Figures are printed, never asserted; the TABLE lines feed
// bench/run-benchmarks.sh.
// Needs a display with a window manager and a session bus: tests/gui/with-display.sh.
//
//   picture_copy_bench <brindlet_probe> <NativeUI folder> [runs]
//   picture_copy_bench parts [runs]       the steps of taking the picture in, in this process
//   picture_copy_bench decode-alone FILE  (used by the above) one decode: "ms MB"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BridgeMessages.h"
#include "GObjectPtr.h"
#include "Image.h"
#include "ImageLimits.h"
#include "MainLoopRun.h"
#include "Median.h"
#include "ResidentMemory.h"
#include "SelectionTransfer.h"
#include "SessionStore.h"
#include "Thumbnail.h"
#include "support/ClipboardBench.h"

namespace {

namespace fs = std::filesystem;
using brindlet::bench::ClipboardOwner;
using brindlet::bench::figure;
using brindlet::testing::measuredOnly;
using brindlet::testing::median;
using brindlet::testing::medianOfMeasured;
using brindlet::testing::runUntil;
using brindlet::testing::spin;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double msSince(Clock::time_point start) {
  return msBetween(start, Clock::now());
}

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A kilobyte field of /proc/<pid>/status, in MB.
double statusMB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return double(std::stol(line.substr(field.size()))) / 1024;
    }
  }
  return -1;
}

// Milliseconds the process's main thread has spent on a processor so far (kernel time
// included), from /proc/<pid>/task/<pid>/schedstat: what a loaded machine changes least.
double mainThreadCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                     "/schedstat");
  long long nanoseconds = -1;
  stat >> nanoseconds;
  return nanoseconds < 0 ? -1 : double(nanoseconds) / 1e6;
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

// One gdk-pixbuf decode of bytes already in memory; false when it fails.
bool pixbufDecode(const Bytes& bytes) {
  auto loader = brindlet::GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  return written && closed && gdk_pixbuf_loader_get_pixbuf(loader.get()) != nullptr;
}

// The child's side of the decode floor: the file's bytes in memory, decoded once.
int decodeAlone(const fs::path& file) {
  const Bytes bytes = readBytes(file);
  const auto start = Clock::now();
  const bool decoded = pixbufDecode(bytes);
  const double ms = msSince(start);
  std::printf("%.1f %.1f\n", ms, double(brindlet::testing::residentHighWaterKilobytes()) / 1024);
  return decoded ? 0 : 1;
}

// Runs `words` to completion and returns its standard output.
std::string output(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const auto& word : words) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  gchar* out = nullptr;
  g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr,
               nullptr, nullptr);
  std::string text = out != nullptr ? out : "";
  g_free(out);
  return text;
}

struct Floor {
  double transferMs = -1;
  double decodeMs = -1;
  double decodeMB = -1;
  double ms() const { return transferMs + decodeMs; }
};

// A run's floor as the report says it: its parts and its ratio, or that it was not measured.
std::string floorText(const Floor& floor, double noteMs) {
  if (floor.decodeMs < 0 || floor.transferMs < 0) {
    return "not measured";
  }
  char text[128];
  std::snprintf(text, sizeof text, "read %.0f + decode %.0f = %.0f ms; %.2f x", floor.transferMs,
                floor.decodeMs, floor.ms(), noteMs / floor.ms());
  return text;
}

// One sample of the floor, taken right before a run so that both see the same machine: our
// selection read of the picture alone, and one decode of its bytes in a process of its own.
Floor floorSample(const std::string& self, const fs::path& picture) {
  Floor floor;
  if (std::sscanf(output({self, "decode-alone", picture.string()}).c_str(), "%lf %lf",
                  &floor.decodeMs, &floor.decodeMB) != 2) {
    return {};
  }
  // xclip owning PRIMARY with the picture: the same transfer as from the clipboard, which the
  // application leaves alone. Timed from the moment the X server names it the owner.
  ClipboardOwner owner(picture.string(), "image/png", "primary");
  if (!owner.waitUntilOwning(60)) {
    return {};
  }
  brindlet::SelectionRequest request;
  request.displayName = gdk_display_get_name(gdk_display_get_default());
  request.selection = "PRIMARY";
  request.target = "image/png";
  request.maxBytes = brindlet::kMaxImageBytes;
  const auto start = Clock::now();
  const auto contents = brindlet::readSelection(request);
  if (!contents || contents->bytes.size() != fs::file_size(picture)) {
    return {};
  }
  floor.transferMs = msSince(start);
  return floor;
}

// Calls org.gtk.Actions.List on the application every 5 ms (or right after a late answer) from a
// thread of its own; each answer's latency says how long the application's main loop took to
// get to it.
class MainLoopPinger {
 public:
  MainLoopPinger() : thread_([this] { run(); }) {}
  ~MainLoopPinger() { stop(); }

  void stop() {
    stopping_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  // The longest answer among calls that overlap [from, to].
  double longestMs(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard lock(mutex_);
    double longest = 0;
    for (const auto& [sent, answered] : calls_) {
      if (answered >= from && sent <= to) {
        longest = std::max(longest, msBetween(sent, answered));
      }
    }
    return longest;
  }
  // How many calls that overlap [from, to] took longer than `limitMs`: the figure that a loaded
  // machine moves least, since one late call there spoils only itself.
  std::size_t lateCount(Clock::time_point from, Clock::time_point to, double limitMs) const {
    std::lock_guard lock(mutex_);
    return std::ranges::count_if(calls_, [&](const auto& call) {
      return call.second >= from && call.first <= to &&
             msBetween(call.first, call.second) > limitMs;
    });
  }
  std::size_t answered() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }

 private:
  void run() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    while (bus != nullptr && !stopping_) {
      const auto sent = Clock::now();
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "app.brindlet.Brindlet", "/app/brindlet/Brindlet", "org.gtk.Actions", "List",
          nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
      const auto answered = Clock::now();
      if (reply == nullptr) {
        g_usleep(1000);
        continue;
      }
      g_variant_unref(reply);
      {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(sent, answered);
      }
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(5));
    }
    if (bus != nullptr) {
      g_object_unref(bus);
    }
  }

  std::atomic<bool> stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> calls_;
  std::thread thread_;
};

// When another client last took the clipboard, as this process hears of it (XFixes, through
// GTK): the moment the application hears of a copy too.
class OwnerChanges {
 public:
  OwnerChanges() {
    clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    handler_ = g_signal_connect(clipboard_, "owner-change", G_CALLBACK(changed), this);
  }
  ~OwnerChanges() { g_signal_handler_disconnect(clipboard_, handler_); }
  std::optional<Clock::time_point> last() const { return last_; }

 private:
  static void changed(GtkClipboard*, GdkEvent*, gpointer self) {
    static_cast<OwnerChanges*>(self)->last_ = Clock::now();
  }
  GtkClipboard* clipboard_ = nullptr;
  gulong handler_ = 0;
  std::optional<Clock::time_point> last_;
};

// Nanoseconds of CLOCK_MONOTONIC, the clock of the probe's page lines (steady_clock here).
std::int64_t nanosecondsOf(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// brindlet_probe in a home of its own, with its page pinged (--page-pings), until it is
// dropped; a thread of this program reads the page's round trips off its output.
class Application {
 public:
  Application(const std::string& probe, const std::string& ui, const fs::path& home) {
    std::vector<std::string> words = {probe, "--page-pings", "--ui-root", ui};
    std::vector<char*> argv;
    for (auto& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    gchar** environment = g_get_environ();
    for (const auto& [variable, folder] :
         {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_STATE_HOME", "state"}}) {
      fs::create_directories(home / folder);
      environment = g_environ_setenv(environment, variable, (home / folder).c_str(), TRUE);
    }
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), environment, G_SPAWN_DO_NOT_REAP_CHILD,
                                  nullptr, nullptr, &pid_, nullptr, &out, nullptr, nullptr)) {
      pid_ = 0;
    }
    g_strfreev(environment);
    if (out >= 0) {
      // The probe prints "ready ..." once the fan's page is ready, then a line per page ping.
      ready_ = readLine(out).rfind("ready", 0) == 0;
      reader_ = std::thread([this, out] {
        for (std::string line = readLine(out); !line.empty(); line = readLine(out)) {
          long long sent = 0;
          long long answered = 0;
          if (std::sscanf(line.c_str(), "page %lld %lld", &sent, &answered) == 2) {
            std::lock_guard lock(mutex_);
            pings_.emplace_back(sent, answered);
          }
        }
        close(out);
      });
    }
  }
  ~Application() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) {
      reader_.join();
    }
  }
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  // How many page round trips that overlap [from, to] took longer than `limitMs`.
  std::size_t latePageCount(Clock::time_point from, Clock::time_point to, double limitMs) const {
    std::lock_guard lock(mutex_);
    return std::ranges::count_if(pings_, [&](const auto& ping) {
      return ping.second >= nanosecondsOf(from) && ping.first <= nanosecondsOf(to) &&
             double(ping.second - ping.first) / 1e6 > limitMs;
    });
  }
  // The longest page round trip among those that overlap [from, to]; -1 when none did.
  double longestPageMs(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard lock(mutex_);
    double longest = -1;
    for (const auto& [sent, answered] : pings_) {
      if (answered >= nanosecondsOf(from) && sent <= nanosecondsOf(to)) {
        longest = std::max(longest, double(answered - sent) / 1e6);
      }
    }
    return longest;
  }

 private:
  // One line without its end; "" at the end of the output.
  static std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }

  GPid pid_ = 0;
  bool ready_ = false;
  mutable std::mutex mutex_;
  std::vector<std::pair<long long, long long>> pings_;
  std::thread reader_;
};

// The visible PNG files of the session folders under `sessions`. A picture copied again gets a
// file of its own while an older copy's file goes, so a new note is a new name, not a larger
// count.
std::set<fs::path> notePictures(const fs::path& sessions) {
  std::set<fs::path> pictures;
  std::error_code error;
  for (fs::recursive_directory_iterator it(sessions, error), end; !error && it != end;
       it.increment(error)) {
    const auto name = it->path().filename().string();
    if (!name.starts_with(".") && it->path().extension() == ".png") {
      pictures.insert(it->path());
    }
  }
  return pictures;
}

struct CopyRun {
  bool stored = false;
  double noteMs = 0;          // from xclip taking the clipboard to the note's file
  double restMs = 0;          // longest main-loop answer just before the copy
  double stallMs = 0;         // from the copy to a second after the note
  double arrivalStallMs = 0;  // in the second after the note
  double pageMs = -1;         // longest page round trip from the copy to a second after the note
  double lateAnswers = -1;    // main-loop answers over 16 ms over the same stretch
  double latePages = -1;      // page round trips over 50 ms over the same stretch
  double mainCpuMs = -1;      // the main thread's processor time from xclip's start to the end
};

// The marks the arrival is held to: a main-loop answer within a frame, a page round trip
// within 50 ms.
constexpr double kFrameMs = 16;
constexpr double kPageLimitMs = 50;

// xclip copies the picture; waits for its note, then a second for the arrival push and the
// peek. With `pinged`, the application's main loop and its page are pinged all along (the
// stall and page figures); the pings take a part of its time, so the note's time comes from
// copies without them.
CopyRun copyAndWait(Application& app, const fs::path& picture, const fs::path& sessions,
                    bool pinged) {
  CopyRun run;
  const std::set<fs::path> notesBefore = notePictures(sessions);
  std::optional<MainLoopPinger> pinger;
  if (pinged) {
    pinger.emplace();
    kill(app.pid(), SIGUSR2);
  }
  spin(0.5);
  const auto restEnd = Clock::now();
  if (pinger) {
    run.restMs = pinger->longestMs(restEnd - std::chrono::milliseconds(400), restEnd);
  }
  OwnerChanges changes;
  const double cpuBefore = mainThreadCpuMs(app.pid());
  const auto spawned = Clock::now();
  ClipboardOwner owner(picture.string(), "image/png");
  run.stored = runUntil(
      [&] {
        return std::ranges::any_of(notePictures(sessions), [&](const fs::path& file) {
          return !notesBefore.contains(file);
        });
      },
      60);
  const auto noted = Clock::now();
  // From xclip owning the clipboard, its start (reading its file) left out.
  const auto copied = changes.last().value_or(spawned);
  spin(1.0);
  run.noteMs = msBetween(copied, noted);
  if (const double cpuAfter = mainThreadCpuMs(app.pid()); cpuBefore >= 0 && cpuAfter >= 0) {
    run.mainCpuMs = cpuAfter - cpuBefore;
  }
  if (pinger) {
    kill(app.pid(), SIGUSR2);
    pinger->stop();
    const auto end = Clock::now();
    run.stallMs = pinger->longestMs(copied, end);
    run.arrivalStallMs = pinger->longestMs(noted, end);
    run.pageMs = app.longestPageMs(copied, end);
    run.lateAnswers = double(pinger->lateCount(copied, end, kFrameMs));
    run.latePages = double(app.latePageCount(copied, end, kPageLimitMs));
  }
  return run;
}

// "median (min to max)" of figures, or "not measured" when none was.
std::string spread(const std::vector<double>& values) {
  const std::vector<double> measured = measuredOnly(values);
  if (measured.empty()) {
    return "not measured";
  }
  const auto [low, high] = std::ranges::minmax(measured);
  char text[96];
  std::snprintf(text, sizeof text, "%.1f (%.1f to %.1f)", median(measured), low, high);
  return text;
}

int realBinary(const std::string& self, const std::string& probe, const std::string& ui, int runs) {
  gchar* made = g_dir_make_tmp("brindlet-picture-bench-XXXXXX", nullptr);
  const fs::path home = made;
  g_free(made);
  const fs::path picture = home / "noise-4700.png";
  writeNoisePNG(picture, 4700);
  const fs::path smallPicture = home / "noise-64.png";
  writeNoisePNG(smallPicture, 64);
  std::printf("4700x4700 RGBA noise PNG, %.1f MB, copied by xclip; %d runs\n",
              double(fs::file_size(picture)) / 1e6, runs);

  int status = 0;
  std::vector<double> notes, floors, ratios, peaks, decodePeaks, stalls, arrivalStalls, smallStalls,
      pages, smallPages, mainCpu, smallMainCpu, lateAnswers, smallLateAnswers, latePages,
      smallLatePages;
  {
    Application app(probe, ui, home / "app");
    if (!app.ready()) {
      std::fprintf(stderr, "brindlet_probe did not become ready\n");
      status = 1;
    }
    const fs::path sessions = home / "app" / "data" / "Brindlet" / "Sessions";
    for (int run = 0; run < runs && status == 0; ++run) {
      // A floor that could not be measured leaves this run without one; the note's figures
      // still count.
      const Floor floor = floorSample(self, picture);
      const bool floorMeasured = floor.decodeMs >= 0 && floor.transferMs >= 0;
      if (!floorMeasured) {
        std::fprintf(stderr, "run %d: the floor could not be measured\n", run + 1);
      }
      spin(1.0);
      std::ofstream("/proc/" + std::to_string(app.pid()) + "/clear_refs") << "5";
      const double before = statusMB(app.pid(), "VmRSS:");
      const CopyRun timed = copyAndWait(app, picture, sessions, false);
      const double peak = statusMB(app.pid(), "VmHWM:");
      spin(0.5);
      const CopyRun big = copyAndWait(app, picture, sessions, true);
      // The same arrival for a small picture: what the fan's reveal and push cost anyway.
      spin(0.5);
      const CopyRun small = copyAndWait(app, smallPicture, sessions, true);
      // Its processor time without the pings, beside the timed copy's.
      spin(0.5);
      const CopyRun smallTimed = copyAndWait(app, smallPicture, sessions, false);
      if (!timed.stored || !big.stored || !small.stored || !smallTimed.stored) {
        std::fprintf(stderr, "run %d: no note\n", run + 1);
        status = 1;
        break;
      }
      smallStalls.push_back(small.stallMs);
      pages.push_back(big.pageMs);
      smallPages.push_back(small.pageMs);
      lateAnswers.push_back(big.lateAnswers);
      smallLateAnswers.push_back(small.lateAnswers);
      latePages.push_back(big.latePages);
      smallLatePages.push_back(small.latePages);
      mainCpu.push_back(timed.mainCpuMs);
      smallMainCpu.push_back(smallTimed.mainCpuMs);
      notes.push_back(timed.noteMs);
      if (floorMeasured) {
        floors.push_back(floor.ms());
        ratios.push_back(notes.back() / floor.ms());
        decodePeaks.push_back(floor.decodeMB);
      }
      peaks.push_back(peak);
      stalls.push_back(big.stallMs);
      arrivalStalls.push_back(big.arrivalStallMs);
      std::printf(
          "  run %d: note %.0f ms after xclip took the clipboard (floor: %s); resident %.0f MB "
          "before, high-water %.0f MB (a decode alone: %s MB); copied again, pinged: longest "
          "main-loop answer %.1f ms (at rest before: %.1f ms, in the second after the note: %.1f "
          "ms; a 64x64 picture's copy: %.1f ms), longest page round trip %s ms (a 64x64 "
          "picture's: %s ms)\n",
          run + 1, notes.back(), floorText(floor, notes.back()).c_str(), before, peak,
          figure(floorMeasured ? floor.decodeMB : -1).c_str(), big.stallMs, big.restMs,
          big.arrivalStallMs, small.stallMs, figure(big.pageMs, "%.1f").c_str(),
          figure(small.pageMs, "%.1f").c_str());
    }
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  if (status != 0) {
    return status;
  }
  std::printf(
      "  median: note after %.0f ms, %s x its floor (median of the measured runs' ratios); "
      "high-water %.0f MB; longest main-loop answer %.1f ms (worst run %.1f ms; in the second "
      "after the note %.1f ms, a 64x64 picture's copy %.1f ms); floors measured in %zu of %zu "
      "runs\n",
      median(notes), figure(medianOfMeasured(ratios), "%.2f").c_str(), median(peaks),
      median(stalls), *std::ranges::max_element(stalls), median(arrivalStalls), median(smallStalls),
      floors.size(), notes.size());
  std::printf(
      "TABLE|88 MB copied picture becomes a note (real binary), ms (baseline: selection read + "
      "one gdk-pixbuf decode)|%.0f|%s\n",
      median(notes), figure(medianOfMeasured(floors)).c_str());
  std::printf(
      "TABLE|88 MB copied picture: main process high-water mark (real binary), MB (baseline: a "
      "process decoding its bytes once)|%.0f|%s\n",
      median(peaks), figure(medianOfMeasured(decodePeaks)).c_str());
  std::printf(
      "TABLE|88 MB copied picture: longest main-loop answer from the copy to 1 s after the note, "
      "a D-Bus call every 5 ms (real binary), ms, median (min to max) (baseline: a 64x64 "
      "picture's copy, alternating)|%s|%s\n",
      spread(stalls).c_str(), spread(smallStalls).c_str());
  std::printf(
      "TABLE|88 MB copied picture: longest round trip of a script call to the fan's page from the "
      "copy to 1 s after the note, one every 5 ms (real binary), ms, median (min to max) "
      "(baseline: a 64x64 picture's copy, alternating)|%s|%s\n",
      spread(pages).c_str(), spread(smallPages).c_str());
  std::printf(
      "TABLE|88 MB copied picture: the main thread's processor time from the copy to 1 s after "
      "the note, not pinged (real binary), ms, median (min to max) (baseline: a 64x64 picture's "
      "copy, alternating)|%s|%s\n",
      spread(mainCpu).c_str(), spread(smallMainCpu).c_str());
  std::printf(
      "TABLE|88 MB copied picture: main-loop answers over 16 ms from the copy to 1 s after the "
      "note (real binary), count, median (min to max) (baseline: a 64x64 picture's copy, "
      "alternating)|%s|%s\n",
      spread(lateAnswers).c_str(), spread(smallLateAnswers).c_str());
  std::printf(
      "TABLE|88 MB copied picture: page round trips over 50 ms from the copy to 1 s after the "
      "note (real binary), count, median (min to max) (baseline: a 64x64 picture's copy, "
      "alternating)|%s|%s\n",
      spread(latePages).c_str(), spread(smallLatePages).c_str());
  return 0;
}

// The steps of taking the picture in, one by one, in this process.
int parts(int runs) {
  gchar* made = g_dir_make_tmp("brindlet-picture-parts-XXXXXX", nullptr);
  const fs::path folder = made;
  g_free(made);
  const fs::path picture = folder / "noise-4700.png";
  writeNoisePNG(picture, 4700);
  const Bytes bytes = readBytes(picture);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::printf("The steps for a 4700x4700 RGBA noise PNG of %.1f MB, median of %d\n",
              double(bytes.size()) / 1e6, runs);
  auto time = [&](const char* label, const std::function<void()>& step) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      step();
      times.push_back(msSince(start));
    }
    std::printf("  %-58s %7.1f ms\n", label, median(times));
  };
  time("gdk-pixbuf decode of the bytes", [&] { pixbufDecode(bytes); });
  time("decode row by row, scaled to the thumbnail (decodeFitting)",
       [&] { brindlet::Image::decodeFitting(bytes, brindlet::kThumbnailMaxEdge); });
  time("content hash (SHA-256)", [&] { brindlet::SessionStore::contentHash(view); });
  time("note file prepared (hash, write, sync)",
       [&] { brindlet::SessionStore::preparePNG(folder, view); });
  std::optional<brindlet::Image> whole;
  time("whole decode (Image::decode)", [&] { whole = brindlet::Image::decode(bytes); });
  if (whole) {
    time("PNG re-encoded from the whole decode", [&] { whole->pngData(); });
    time("thumbnail from the whole decode", [&] { whole->thumbnailDataURI(560); });
    const std::string thumbnail = whole->thumbnailDataURI(560);
    const nlohmann::json message = {{"type", "state"},
                                    {"items", nlohmann::json::array({{{"preview", thumbnail}}})}};
    time("state message with that thumbnail serialised (nlohmann)",
         [&] { message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); });
    time("that thumbnail serialised once (JsonString)",
         [&] { brindlet::JsonString serialised(thumbnail); });
    brindlet::StateFields fields;
    fields.items.push_back({"A", "image", "4700\u00d74700 \u00b7 12:00", 4700, 4700, std::nullopt,
                            brindlet::JsonString(thumbnail)});
    time("state message with it spliced in (stateMessage)",
         [&] { brindlet::stateMessage(fields); });
    std::printf("  (thumbnail data URI: %.2f MB)\n", double(thumbnail.size()) / 1e6);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "decode-alone") == 0) {
    return decodeAlone(argv[2]);
  }
  if (argc >= 2 && std::strcmp(argv[1], "parts") == 0) {
    return parts(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: picture_copy_bench <brindlet_probe> <NativeUI folder> [runs] | parts "
                 "[runs]\n");
    return 2;
  }
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "picture_copy_bench needs a display\n");
    return 1;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  return realBinary(self, argv[1], argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
}
