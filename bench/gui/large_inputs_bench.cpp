// Large inputs as a person meets them.
//
//   copy    the real binary (as run.sh starts it, watched from outside): an 88 MB picture
//           (4700 x 4700 RGBA noise PNG, a new one each run) and a 16000 x 16000 one copied by
//           another client (xclip): when the note file is there (from xclip owning the
//           clipboard; reading its file before is not ours to count), the peak
//           resident memory above rest, and whether the note holds the copied pixels; against
//           the floor (the transfer to another client plus one gdk-pixbuf decode, and that
//           decode's memory). Each picture is copied again with the main loop asked a D-Bus call
//           (which GApplication answers there) every millisecond, for its longest answer: the
//           calls slow the intake, so the note's time comes from the copy without them.
//   drop    the real binary: eight 4000 x 3000 pictures dragged by another client
//           (tests/dragsource) to the top edge and dropped: when the eighth note file is there,
//           the longest main-loop answer meanwhile, whether the notes are in drop order.
//   types   the real binary: another client (tests/dragsource, brindlet-xdndsource) drags to
//           the top edge announcing 200,000 types, text/uri-list last: the longest answer of
//           its main loop to a D-Bus call every 20 ms meanwhile, and when the drag was answered.
//   handoff the delegate in this process: a hand-off holding a 16000 x 16000 picture (a 1 MB
//           PNG, the pixel budget): the thumbnail's cost, and a TIFF request for that note after
//           it is copied (answered within what stall, served after how long).
//   ready   launch to "ready" through brindlet_probe with that hand-off and without it.
//   decode  one gdk-pixbuf decode of a picture, in a process of its own (copy's floor).
//
// Figures are printed, never asserted; the TABLE lines feed bench/run-benchmarks.sh.
// Needs a display with a window manager and a session bus: tests/gui/with-display.sh.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdkx.h>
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
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "Application.h"
#include "Bridge.h"
#include "Fan.h"
#include "FileWriting.h"
#include "ImageFixtures.h"
#include "MainLoopRun.h"
#include "MainQueue.h"
#include "Median.h"
#include "NoteTransfer.h"
#include "PreviewCache.h"
#include "ResidentMemory.h"
#include "SessionStore.h"
#include "Stores.h"
#include "WebView.h"
#include "XTestPointer.h"
#include "support/ClipboardBench.h"
#include "support/PhotoImage.h"
#include "support/RunningBinary.h"
#include "support/ScratchHome.h"
#include "support/WindowWatch.h"

namespace {

namespace fs = std::filesystem;
using brindlet::AppDelegate;
using brindlet::InboxItem;
using brindlet::WebView;
using brindlet::bench::ClipboardOwner;
using brindlet::bench::figure;
using brindlet::bench::StallMeter;
using brindlet::testing::median;
using brindlet::testing::medianOfMeasured;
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

// A scratch home with a folder for the input pictures.
fs::path makeHomeWithFiles() {
  fs::path home = brindlet::bench::makeScratchHome("brindlet-large-bench");
  fs::create_directories(home / "files");
  return home;
}

// An RGBA noise PNG: as large as its pixels. Other seeds give other pictures.
void writeNoisePNG(const fs::path& path, int side, guint32 seed) {
  auto pixbuf = brindlet::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side));
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const gsize length = gdk_pixbuf_get_byte_length(pixbuf.get());
  GRand* random = g_rand_new_with_seed(seed);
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
  brindlet::SessionStore& store() { return delegate_->stores().notes(); }

 private:
  brindlet::Application application_;
  std::unique_ptr<AppDelegate> delegate_;
  bool ready_ = false;
  double readyMs_ = 0;
};

// What one decode of a picture costs gdk-pixbuf, in a child process of its own (this program's
// "decode" section): milliseconds, and the resident memory the bytes and the pixels take, in MiB.
struct DecodeFloor {
  double ms = -1;
  double peakMiB = -1;
};

DecodeFloor decodeFloor(const std::string& self, const fs::path& picture) {
  const char* argv[] = {self.c_str(), "decode", picture.c_str(), nullptr};
  gchar* out = nullptr;
  DecodeFloor floor;
  if (g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                   &out, nullptr, nullptr, nullptr) &&
      out != nullptr) {
    std::sscanf(out, "decode %lf %lf", &floor.ms, &floor.peakMiB);
  }
  g_free(out);
  return floor;
}

// The "decode" section: one gdk-pixbuf decode of the file's bytes held in memory, as an intake
// holds what came over the clipboard, measured by this process itself.
int decodeOnce(const fs::path& picture) {
  const long before = brindlet::testing::procStatusKilobytes("VmRSS:");
  const std::string bytes = readFile(picture);
  const auto started = Clock::now();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool decoded =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr) && gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
  const double ms = msSince(started);
  const long peak = brindlet::testing::procStatusKilobytes("VmHWM:");
  g_object_unref(loader);
  if (!decoded) {
    return 1;
  }
  std::printf("decode %.1f %.1f\n", ms, double(peak - before) / 1024);
  return 0;
}

// The transfer alone: another client (xclip) reading the picture off the clipboard while xclip
// owns it, in milliseconds.
// Negative when xclip never took the clipboard or the read failed: not measured.
double transferMs(const fs::path& picture) {
  ClipboardOwner owner(picture.string(), "image/png");
  if (!owner.waitUntilOwning(60)) {
    return -1;
  }
  const char* argv[] = {"/bin/sh", "-c",
                        "xclip -o -selection clipboard -t image/png > /dev/null 2>&1", nullptr};
  const auto started = Clock::now();
  gint status = -1;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                    nullptr, nullptr, &status, nullptr) ||
      status != 0) {
    return -1;
  }
  return msSince(started);
}

// Whether two picture files decode to the same pixels.
bool samePixels(const fs::path& a, const fs::path& b) {
  auto first = brindlet::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(a.c_str(), nullptr));
  auto second =
      brindlet::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(b.c_str(), nullptr));
  if (!first || !second) {
    return false;
  }
  const int width = gdk_pixbuf_get_width(first.get());
  const int height = gdk_pixbuf_get_height(first.get());
  const int channels = gdk_pixbuf_get_n_channels(first.get());
  if (width != gdk_pixbuf_get_width(second.get()) ||
      height != gdk_pixbuf_get_height(second.get()) ||
      channels != gdk_pixbuf_get_n_channels(second.get())) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    const guchar* rowA = gdk_pixbuf_get_pixels(first.get()) +
                         std::size_t(y) * std::size_t(gdk_pixbuf_get_rowstride(first.get()));
    const guchar* rowB = gdk_pixbuf_get_pixels(second.get()) +
                         std::size_t(y) * std::size_t(gdk_pixbuf_get_rowstride(second.get()));
    if (std::memcmp(rowA, rowB, std::size_t(width) * std::size_t(channels)) != 0) {
      return false;
    }
  }
  return true;
}

// One picture copied by another client while the binary runs: how long until its note file is
// there, the peak resident memory above what it held before, and whether the note holds the
// copied pixels. With `pinged`, its main loop is asked a D-Bus call each millisecond meanwhile
// and the longest answer kept; the calls cost the main loop a good part of its time, so the
// note's time is taken from copies made without them.
struct Intake {
  double noteMs = -1;
  double longestAnswerMs = -1;
  std::size_t answers = 0;
  double peakAboveMiB = -1;
  bool samePicture = false;
};

Intake copyInto(brindlet::bench::RunningBinary& app, const fs::path& picture, bool pinged) {
  Intake intake;
  // A picture copied again gets a new file while the older copy's goes: a new note is a new
  // name, not a longer list.
  const auto before = app.notes();
  const auto isNew = [&](const fs::path& file) {
    return std::ranges::find(before, file) == before.end();
  };
  const double resident = app.memoryMiB("VmRSS:");
  app.resetPeakMemory();
  std::optional<brindlet::bench::MainLoopPinger> pinger;
  if (pinged) {
    pinger.emplace();
  }
  const unsigned long ownerBefore = brindlet::bench::selectionOwner("CLIPBOARD");
  const auto spawned = Clock::now();
  {
    ClipboardOwner owner(picture.string(), "image/png");
    std::optional<Clock::time_point> copied;
    const auto deadline = spawned + std::chrono::seconds(120);
    while (!std::ranges::any_of(app.notes(), isNew) && Clock::now() < deadline) {
      if (!copied && brindlet::bench::selectionOwner("CLIPBOARD") != ownerBefore) {
        copied = Clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (std::ranges::any_of(app.notes(), isNew)) {
      intake.noteMs = msSince(copied.value_or(spawned));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the arrival's push
    if (pinger) {
      pinger->stop();
      intake.longestAnswerMs = pinger->longestMs();
      intake.answers = pinger->answers().size();
    }
  }
  intake.peakAboveMiB = app.memoryMiB("VmHWM:") - resident;
  const auto notes = app.notes();
  intake.samePicture = !notes.empty() && isNew(notes.back()) && samePixels(notes.back(), picture);
  return intake;
}

// The real binary's clipboard intake: an 88 MB RGBA noise picture (several copies, each a new
// picture) and a 16000 x 16000 one (a 1 MB PNG that decodes to 768 MB), against their floor:
// the transfer to another client plus one gdk-pixbuf decode, and that decode's memory.
int copy(const std::string& self, const std::string& binary, int runs, const fs::path& home) {
  std::vector<fs::path> noise;
  for (int run = 0; run < runs; ++run) {
    noise.push_back(home / "files" / ("noise-4700-" + std::to_string(run) + ".png"));
    writeNoisePNG(noise.back(), 4700, guint32(5 + run));
  }
  const fs::path huge = home / "files" / "solid-16000.png";
  writeFile(huge, brindlet::testing::solidPng(16000, 16000, 0x3366ccff));

  std::vector<double> transfers, decodes, decodePeaks;
  for (const auto& picture : noise) {
    transfers.push_back(transferMs(picture));
    const auto floor = decodeFloor(self, picture);
    decodes.push_back(floor.ms);
    decodePeaks.push_back(floor.peakMiB);
  }
  // Only what was measured counts: a failed transfer never becomes a floor.
  const double transfer = medianOfMeasured(transfers);
  const double decode = medianOfMeasured(decodes);
  const double floorMs = transfer >= 0 && decode >= 0 ? transfer + decode : -1;
  const auto hugeFloor = decodeFloor(self, huge);
  std::printf(
      "4700x4700 RGBA noise PNG, %.1f MB, copied by xclip, %d runs; floor: the transfer to "
      "another client %s ms + one gdk-pixbuf decode %s ms (%s MiB)\n",
      double(fs::file_size(noise[0])) / 1e6, runs, figure(transfer).c_str(), figure(decode).c_str(),
      figure(medianOfMeasured(decodePeaks)).c_str());

  brindlet::bench::RunningBinary app(binary, home / "app");
  if (!app.waitUntilRunning(60, 3)) {
    std::fprintf(stderr, "%s did not start (its main loop never answered on the bus)\n",
                 binary.c_str());
    return 1;
  }
  std::vector<double> notesMs, longest, peaks;
  bool allSame = true;
  for (int run = 0; run < runs; ++run) {
    // At rest, as a person's copy meets it: the last arrival's peek and push are over.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const Intake intake = copyInto(app, noise[std::size_t(run)], false);
    const Intake watched = copyInto(app, noise[std::size_t(run)], true);
    std::printf(
        "  run %d: note after %.0f ms; peak resident %.0f MiB above rest; the note %s the copied "
        "pixels; copied again with the main loop pinged: %zu answers, the longest %.1f ms "
        "(note after %.0f ms)\n",
        run + 1, intake.noteMs, intake.peakAboveMiB, intake.samePicture ? "holds" : "DOES NOT HOLD",
        watched.answers, watched.longestAnswerMs, watched.noteMs);
    if (intake.noteMs < 0 || watched.noteMs < 0) {
      std::fprintf(stderr, "run %d: no note within 120 s\n", run + 1);
      return 1;
    }
    notesMs.push_back(intake.noteMs);
    longest.push_back(watched.longestAnswerMs);
    peaks.push_back(intake.peakAboveMiB);
    allSame = allSame && intake.samePicture && watched.samePicture;
  }
  const Intake hugeIntake = copyInto(app, huge, true);
  std::printf(
      "  16000x16000 picture (%.1f MB PNG): note after %.0f ms, the longest answer %.1f ms, peak "
      "resident %.0f MiB above rest (one decode: %.0f MiB); the note %s the copied pixels\n",
      double(fs::file_size(huge)) / 1e6, hugeIntake.noteMs, hugeIntake.longestAnswerMs,
      hugeIntake.peakAboveMiB, hugeFloor.peakMiB,
      hugeIntake.samePicture ? "holds" : "DOES NOT HOLD");

  std::printf(
      "TABLE|88 MB copied picture, real binary: note after, ms (baseline: the floor, "
      "transfer + one decode)|%.0f|%s\n",
      median(notesMs), figure(floorMs).c_str());
  std::printf(
      "TABLE|88 MB copied picture, real binary: peak resident above rest, MiB (baseline: "
      "one decode)|%.0f|%s\n",
      median(peaks), figure(medianOfMeasured(decodePeaks)).c_str());
  std::printf(
      "TABLE|88 MB copied picture, real binary: longest main-loop answer meanwhile, ms "
      "(worst run)|%.1f|-\n",
      *std::ranges::max_element(longest));
  std::printf(
      "TABLE|88 MB copied picture, real binary: note holds the copied pixels (1 = yes)|%d|-\n",
      allSame ? 1 : 0);
  if (hugeIntake.noteMs >= 0) {
    std::printf(
        "TABLE|16000x16000 copied picture, real binary: peak resident above rest, MiB "
        "(baseline: one decode)|%.0f|%s\n",
        hugeIntake.peakAboveMiB, figure(hugeFloor.peakMiB).c_str());
  }
  return hugeIntake.noteMs >= 0 ? 0 : 1;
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

// Presses on the drag source's window once it shows (within `readySeconds`) and takes the drag
// to the top edge, until the fan's panel comes up to take the drop. False, with the reason
// printed and the button released, when either never happens.
bool dragToTheTopEdge(Helper& source, double readySeconds, brindlet::testing::XTestPointer& pointer,
                      brindlet::bench::WindowWatch& watch) {
  int x = 0, y = 0, width = 0, height = 0;
  if (std::sscanf(source.waitForLine("ready", readySeconds).c_str(), "ready %d %d %d %d", &x, &y,
                  &width, &height) != 4) {
    std::fprintf(stderr, "the drag source did not show its window\n");
    return false;
  }
  pointer.moveTo(x + width / 2, y + height / 2);
  spin(0.3);
  pointer.button(true);
  spin(0.3);
  watch.drain();
  pointer.moveTo(640, 2);
  if (!watch.waitFor(brindlet::bench::WindowWatch::Change::mapped, 3)) {
    std::fprintf(stderr, "the drag did not arm the drop target (no panel came up)\n");
    pointer.button(false);
    return false;
  }
  return true;
}

// The real binary's drop target: eight photo-like pictures dragged by another client to the top
// edge and dropped, the pointer moved through XTest as a person would. From outside: when the
// source is told the drop is finished, when the eighth note file is there, the longest answer on
// the main loop meanwhile, and whether the notes were stored in drop order.
int drop(const std::string& binary, const std::string& dragSource, const fs::path& home) {
  std::vector<std::string> words = {dragSource, "--at", "100,400"};
  std::vector<std::string> stems;
  for (int i = 1; i <= 8; ++i) {
    const std::string stem = "photo-" + std::to_string(i);
    const fs::path path = home / "files" / (stem + ".png");
    brindlet::bench::writePhotoPNG(path.string(), 4000, 3000, false, "6", guint32(i));
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    words.insert(words.end(), {"--uri", uri});
    g_free(uri);
    stems.push_back(stem);
  }
  std::printf("Eight 4000x3000 photo-like PNGs (%.1f MB each) dropped on the top edge\n",
              double(fs::file_size(home / "files" / "photo-1.png")) / 1e6);

  brindlet::bench::RunningBinary app(binary, home / "app");
  if (!app.waitUntilRunning(60, 3)) {
    std::fprintf(stderr, "%s did not start (its main loop never answered on the bus)\n",
                 binary.c_str());
    return 1;
  }
  brindlet::bench::WindowWatch watch(app.pid());
  Helper source(words);
  brindlet::testing::XTestPointer pointer;
  if (!dragToTheTopEdge(source, 10, pointer, watch)) {
    return 1;
  }
  pointer.glideTo(660, 3);
  spin(0.3);
  brindlet::bench::MainLoopPinger pinger;
  const auto dropped = Clock::now();
  pointer.button(false);
  const bool ended = !source.waitForLine("ended", 60).empty();
  const double endedMs = msSince(dropped);
  while (app.notes().size() < stems.size() && msSince(dropped) < 120'000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto notes = app.notes();
  const double storedMs = notes.size() >= stems.size() ? msSince(dropped) : -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pinger.stop();

  std::vector<std::string> stored;
  for (const auto& note : notes) {
    stored.push_back(note.stem().string());
  }
  const bool inOrder = stored == stems;
  std::printf(
      "  source told the drop is finished after %.0f ms (%s); %zu notes after %.0f ms, %s drop "
      "order; %zu answers on the main loop, the longest %.1f ms\n",
      endedMs, ended ? "its drag ended" : "NO END SEEN", notes.size(), storedMs,
      inOrder ? "in" : "NOT IN", pinger.answers().size(), pinger.longestMs());
  std::printf("TABLE|drop of eight 4000x3000 pictures, real binary: eighth note after, ms|%.0f|-\n",
              storedMs);
  std::printf(
      "TABLE|drop of eight 4000x3000 pictures, real binary: longest main-loop answer meanwhile, "
      "ms|%.1f|-\n",
      pinger.longestMs());
  std::printf(
      "TABLE|drop of eight 4000x3000 pictures, real binary: notes in drop order (1 = yes)|%d|-\n",
      inOrder && ended ? 1 : 0);
  return storedMs >= 0 ? 0 : 1;
}

// The real binary's drop target under a drag that announces 200,000 types: from outside, the
// longest main-loop answer while the drag enters the top edge's strip, moves over it and ends.
int types(const std::string& binary, const std::string& xdndSource, const fs::path& home) {
  gchar* uri = g_filename_to_uri((home / "files" / "typed.png").c_str(), nullptr, nullptr);
  brindlet::bench::writePhotoPNG((home / "files" / "typed.png").string(), 64, 48, false, "6", 1);
  std::vector<std::string> words = {xdndSource, "--at",  "100,400", "--filler",
                                    "200000",   "--uri", uri};
  g_free(uri);
  std::printf("A drag announcing 200,000 types (text/uri-list last) at the top edge\n");

  brindlet::bench::RunningBinary app(binary, home / "app");
  if (!app.waitUntilRunning(60, 3)) {
    std::fprintf(stderr, "%s did not start (its main loop never answered on the bus)\n",
                 binary.c_str());
    return 1;
  }
  brindlet::bench::WindowWatch watch(app.pid());
  Helper source(words);
  brindlet::testing::XTestPointer pointer;
  if (!dragToTheTopEdge(source, 120, pointer, watch)) {
    return 1;
  }
  brindlet::bench::MainLoopPinger pinger(std::chrono::milliseconds(20));
  const auto entered = Clock::now();
  pointer.glideTo(660, 3);
  const std::string status = source.waitForLine("status", 60);
  const double answeredMs = msSince(entered);
  spin(0.3);
  pointer.button(false);
  const bool ended = !source.waitForLine("ended", 60).empty();
  spin(0.5);
  pinger.stop();
  std::printf(
      "  the drag was answered (\"%s\") %.0f ms after it reached the strip; %s; %zu answers on "
      "the main loop, the longest %.1f ms\n",
      status.c_str(), answeredMs, ended ? "its drag ended" : "NO END SEEN", pinger.answers().size(),
      pinger.longestMs());
  std::printf(
      "TABLE|drag announcing 200,000 types at the top edge, real binary: longest main-loop answer "
      "meanwhile, ms (goal < 100)|%.1f|-\n",
      pinger.longestMs());
  return status.empty() ? 1 : 0;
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
  std::printf(
      "TABLE|TIFF of a 16000x16000 note, delegate in the benchmark's process: longest main-loop "
      "stall, ms|%.1f|-\n",
      tiffStall);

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
                 "usage: large_inputs_bench copy <brindlet binary> [runs]\n"
                 "       large_inputs_bench drop <brindlet binary> <brindlet-dragsource>\n"
                 "       large_inputs_bench types <brindlet binary> <brindlet-xdndsource>\n"
                 "       large_inputs_bench handoff <NativeUI folder>\n"
                 "       large_inputs_bench ready <NativeUI folder> <brindlet_probe> [runs]\n"
                 "       large_inputs_bench decode <picture>\n");
    return 2;
  }
  const std::string section = argv[1];
  if (section == "decode") {
    return decodeOnce(argv[2]);
  }
  const std::string target = argv[2];
  const fs::path home = makeHomeWithFiles();
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "large_inputs_bench needs a display\n");
    return 1;
  }
  std::error_code error;
  const std::string self = fs::read_symlink("/proc/self/exe", error).string();
  int status = 2;
  if (section == "copy") {
    status = copy(self, target, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3, home);
  } else if (section == "drop" && argc > 3) {
    status = drop(target, argv[3], home);
  } else if (section == "types" && argc > 3) {
    status = types(target, argv[3], home);
  } else if (section == "handoff") {
    status = handoff(target, home);
  } else if (section == "ready" && argc > 3) {
    status = ready(target, argv[3], argc > 4 ? std::max(1, std::atoi(argv[4])) : 5, home);
  }
  fs::remove_all(home, error);
  return status;
}
