// Launches probe programs (bench/gui/brindlet_probe, bench/webkit/bare_webview_probe) and
// prints what their launches cost: the time to the page's "ready" and the libraries mapped
// then; at rest, memory, CPU time and scheduler wake-ups; the same while the pointer moves in
// several scenes; and the same again before and after the fan is revealed and closed three
// times (the bare window shown and hidden three times). Figures are printed, never judged.
//
//   launch_bench startup <runs> <label>=<command> [<label>=<command> ...]
//   launch_bench rest <launches> <settle seconds> <seconds> <label>=<command> [...]
//   launch_bench motion <launches> <settle seconds> <seconds> <rate> <label>=<command> [...]
//   launch_bench reveals <launches> <settle seconds> <seconds> <label>=<command> [...]
//
// Labels read "brindlet:<scene>" or "bare:<scene>"; each scene's two figures end up side by
// side in the "TABLE|figure|Brindlet|bare" lines printed last (bench/run-benchmarks.sh
// gathers them into one table). Like is compared with like: a hidden fan with a window never
// shown, a shown fan with a shown window. The probes take turns, launch after launch, so a
// drift of the machine touches them alike; every figure is given as min / median / max over the
// launches, and the table takes the median.
//
// What is counted where: the main process (the probe itself) and WebKit's processes (the web
// and network processes it started) have rows of their own, threads born during the period
// included; the web process's periodic work (garbage collection, WebKit's checks that a hidden
// page still answers, which come about 20, 60 and 140 s after launch and after each hide)
// lands in WebKit's rows, so a rest period long enough to hold it is what makes those rows
// comparable. The X server's own CPU time (what our requests cost it) is a row of its own,
// measured over the same period; the window manager's is printed beside it. Memory is given as
// USS (pages only that process maps) and PSS (its share of the pages it maps with others,
// which moves with every other WebKit program running on the machine).
//
// A command is split like a shell would; "{home}" in it becomes the run's scratch folder. Each
// run gets fresh XDG data, config, cache and state folders and TMPDIR under that folder, and
// BRINDLET_BENCH_LAUNCH_NS (CLOCK_MONOTONIC just before the spawn), which the probes subtract
// from the moment they see "ready". A probe prints "ready <ms since launch> <ms since process
// start>" on standard output.

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Median.h"
#include "support/PointerScenes.h"
#include "support/ProcFiles.h"
#include "support/ProcessCounters.h"
#include "support/WindowWatch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using brindlet::bench::PointerScene;
using brindlet::testing::median;

struct Probe {
  std::string label;
  std::vector<std::string> argv;
};

std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A scratch folder for one run, removed with the object.
class ScratchHome {
 public:
  ScratchHome() {
    char pattern[] = "/tmp/brindlet-launch-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
    for (const char* folder : {"data", "config", "cache", "state", "tmp"}) {
      fs::create_directories(path_ / folder);
    }
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  ~ScratchHome() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// One launched probe: its pid and the read end of its standard output. Ends the probe (and
// only it, by pid) if it still runs when the object goes.
class LaunchedProbe {
 public:
  LaunchedProbe(const Probe& probe, const ScratchHome& home) {
    std::vector<std::string> words;
    for (auto word : probe.argv) {
      for (auto at = word.find("{home}"); at != std::string::npos; at = word.find("{home}")) {
        word.replace(at, 6, home.path().string());
      }
      words.push_back(word);
    }
    std::map<std::string, std::string> overrides{
        {"XDG_DATA_HOME", (home.path() / "data").string()},
        {"XDG_CONFIG_HOME", (home.path() / "config").string()},
        {"XDG_CACHE_HOME", (home.path() / "cache").string()},
        {"XDG_STATE_HOME", (home.path() / "state").string()},
        {"TMPDIR", (home.path() / "tmp").string()},
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (!overrides.contains(text.substr(0, text.find('=')))) {
        environment.push_back(text);
      }
    }
    for (const auto& [name, value] : overrides) {
      environment.push_back(name + "=" + value);
    }

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    // Taken last, so the spawn itself counts towards the start-up.
    environment.push_back("BRINDLET_BENCH_LAUNCH_NS=" + std::to_string(monotonicNanoseconds()));
    std::vector<char*> argv;
    for (auto& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }
  LaunchedProbe(const LaunchedProbe&) = delete;
  LaunchedProbe& operator=(const LaunchedProbe&) = delete;
  ~LaunchedProbe() {
    stop();
    if (output_ >= 0) {
      close(output_);
    }
  }

  pid_t pid() const { return pid_; }

  // The probe's "ready" line: milliseconds since launch and since the process started.
  std::optional<std::pair<double, double>> waitForReady(double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (pid_ > 0) {
      for (auto end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n')) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        double sinceLaunch = 0;
        double sinceStart = 0;
        if (std::sscanf(line.c_str(), "ready %lf %lf", &sinceLaunch, &sinceStart) == 2) {
          return std::pair{sinceLaunch, sinceStart};
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) {
        return std::nullopt;
      }
      pollfd watched{output_, POLLIN, 0};
      if (poll(&watched, 1, static_cast<int>(left)) <= 0) {
        continue;
      }
      char chunk[512];
      const auto count = read(output_, chunk, sizeof chunk);
      if (count <= 0) {
        return std::nullopt;  // the probe ended without "ready"
      }
      buffer_.append(chunk, static_cast<std::size_t>(count));
    }
    return std::nullopt;
  }

  // Asks the probe to quit (SIGTERM runs its shut-down), then insists.
  void stop() {
    if (pid_ <= 0) {
      return;
    }
    if (!waitForExit(0.0)) {
      kill(pid_, SIGTERM);
      if (!waitForExit(10.0)) {
        kill(pid_, SIGKILL);
        waitForExit(5.0);
      }
    }
    pid_ = -1;
  }

  bool waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// Waits until no process of `tree` is left, so the next launch starts from a quiet machine.
void waitForTreeGone(const std::vector<pid_t>& tree, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const bool anyLeft = std::ranges::any_of(
        tree, [](pid_t pid) { return fs::exists("/proc/" + std::to_string(pid)); });
    if (!anyLeft) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Which program and which scene a probe's label names: "brindlet:<scene>" or "bare:<scene>".
struct ProbeLabel {
  bool brindlet = false;
  std::string scene;
};
ProbeLabel splitLabel(const std::string& label) {
  const auto colon = label.find(':');
  return {label.starts_with("brindlet"),
          colon == std::string::npos ? label : label.substr(colon + 1)};
}

// Every value of every figure, per probe, in the order first seen; printed as min / median /
// max, and as "TABLE|" lines pairing each scene's Brindlet median with the bare window's.
class Figures {
 public:
  void add(const std::string& figure, const std::string& label, double value) {
    const auto [brindlet, scene] = splitLabel(label);
    const std::string name = figure + ", " + scene;
    if (!values_.contains(name)) {
      order_.push_back(name);
    }
    (brindlet ? values_[name].first : values_[name].second).push_back(value);
  }

  void print(const char* title) const {
    std::printf("\n%s\n%-66s %-8s %10s %10s %10s\n", title, "", "", "min", "median", "max");
    for (const auto& name : order_) {
      const auto& [brindlet, bare] = values_.at(name);
      for (const auto* values : {&brindlet, &bare}) {
        if (values->empty()) {
          continue;
        }
        std::printf("%-66s %-8s %10.3f %10.3f %10.3f  (%zu)\n", name.c_str(),
                    values == &brindlet ? "Brindlet" : "bare", *std::ranges::min_element(*values),
                    median(*values), *std::ranges::max_element(*values), values->size());
      }
    }
  }

  void printTable() const {
    for (const auto& name : order_) {
      const auto& [brindlet, bare] = values_.at(name);
      if (brindlet.empty()) {
        continue;
      }
      if (bare.empty()) {
        std::printf("TABLE|%s|%.3f|-\n", name.c_str(), median(brindlet));
      } else {
        std::printf("TABLE|%s|%.3f|%.3f\n", name.c_str(), median(brindlet), median(bare));
      }
    }
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> values_;
};

std::optional<std::pair<double, double>> launchOnce(const Probe& probe, int* libraries) {
  ScratchHome home;
  LaunchedProbe launched(probe, home);
  auto ready = launched.waitForReady(60);
  if (libraries != nullptr && ready) {
    *libraries = brindlet::bench::sharedLibrariesOf(launched.pid());
  }
  const auto tree = brindlet::bench::processTree(launched.pid());
  launched.stop();
  waitForTreeGone(tree, 5);
  return ready;
}

int runStartup(int runs, const std::vector<Probe>& probes) {
  // One discarded launch each, so every measured launch finds the files in the page cache.
  for (const auto& probe : probes) {
    if (auto ready = launchOnce(probe, nullptr)) {
      std::printf("%-24s warm-up: %7.1f ms (not counted)\n", probe.label.c_str(), ready->first);
    } else {
      std::printf("%-24s warm-up: no ready within 60 s\n", probe.label.c_str());
    }
  }
  Figures figures;
  for (int run = 0; run < runs; ++run) {
    for (const auto& probe : probes) {
      int libraries = 0;
      auto ready = launchOnce(probe, &libraries);
      if (!ready) {
        std::printf("%-24s run %d: no ready within 60 s\n", probe.label.c_str(), run + 1);
        continue;
      }
      std::printf(
          "%-24s run %2d: %7.1f ms since spawn (%.0f ms since process start, /proc), %d "
          "libraries\n",
          probe.label.c_str(), run + 1, ready->first, ready->second, libraries);
      figures.add("start-up to \"ready\" ms", probe.label, ready->first);
      if (libraries > 0) {  // else the probe had already quit
        figures.add("shared libraries mapped at \"ready\", main process", probe.label, libraries);
      }
    }
  }
  figures.print("start-up, through each program's own entry point");
  figures.printTable();
  return 0;
}

// What one measured period cost.
struct Cost {
  double mainCpuSeconds = 0;    // the launched process alone
  double webkitCpuSeconds = 0;  // the processes it started
  std::optional<double> mainWakeupsPerSecond;
  std::optional<double> webkitWakeupsPerSecond;
  std::optional<double> serverCpuSeconds;
  std::optional<double> windowManagerCpuSeconds;
};

// CPU time and wake-ups of each process of the tree, and the CPU time of the X server and of
// the window manager, over `seconds` from now. `during` runs meanwhile (a pointer scene) and
// ends by itself.
template <typename During>
Cost measureCost(const std::vector<pid_t>& tree, double seconds, During&& during) {
  std::vector<pid_t> counted = tree;
  const auto server = brindlet::bench::processBesideUs("Xvfb");
  const auto manager = brindlet::bench::processBesideUs("openbox");
  for (const auto& beside : {server, manager}) {
    counted.push_back(beside.value_or(-1));
  }
  brindlet::bench::ProcessCounters counters(counted, seconds);
  during();
  const auto counts = counters.counts();

  Cost cost;
  bool allCounted = true;
  long webkitWakeups = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    char figures[64] = "CPU      - s  wake-ups       -/s";
    if (const auto& count = counts[i]) {
      std::snprintf(figures, sizeof figures, "CPU %6.3f s  wake-ups %7.2f/s", count->cpuSeconds,
                    static_cast<double>(count->wakeups) / seconds);
      if (i > 0) {
        cost.webkitCpuSeconds += count->cpuSeconds;
        webkitWakeups += count->wakeups;
      }
    } else {
      allCounted = false;
    }
    std::printf("    %-7d %-22s %s\n", tree[i], brindlet::bench::commandName(tree[i]).c_str(),
                figures);
  }
  if (!allCounted) {
    std::printf("    counts UNAVAILABLE (perf)\n");
    return cost;
  }
  cost.mainCpuSeconds = counts[0]->cpuSeconds;
  cost.mainWakeupsPerSecond = static_cast<double>(counts[0]->wakeups) / seconds;
  cost.webkitWakeupsPerSecond = static_cast<double>(webkitWakeups) / seconds;
  if (const auto& count = counts[tree.size()]) {
    cost.serverCpuSeconds = count->cpuSeconds;
  }
  if (const auto& count = counts[tree.size() + 1]) {
    cost.windowManagerCpuSeconds = count->cpuSeconds;
  }
  std::printf("    %-30s CPU %6.3f s  wake-ups %7.2f/s\n", "WebKit processes",
              cost.webkitCpuSeconds, *cost.webkitWakeupsPerSecond);
  std::printf("    %-30s CPU %6.3f s   window manager: CPU %6.3f s (neither counted above)\n",
              "X server", cost.serverCpuSeconds.value_or(-1),
              cost.windowManagerCpuSeconds.value_or(-1));
  return cost;
}

void addCost(Figures& figures, const std::string& scene, const std::string& label, const Cost& cost,
             double seconds) {
  const std::string in = " in " + std::to_string(static_cast<int>(seconds)) + " s";
  if (!cost.mainWakeupsPerSecond) {
    return;  // perf could not count
  }
  figures.add(scene + ": CPU s" + in + ", main process", label, cost.mainCpuSeconds);
  figures.add(scene + ": CPU s" + in + ", WebKit processes", label, cost.webkitCpuSeconds);
  figures.add(scene + ": wake-ups/s, main process", label, *cost.mainWakeupsPerSecond);
  figures.add(scene + ": wake-ups/s, WebKit processes", label, *cost.webkitWakeupsPerSecond);
  if (cost.serverCpuSeconds) {
    figures.add(scene + ": X server CPU s" + in, label, *cost.serverCpuSeconds);
  }
}

// USS and PSS in MiB: the main process, and the processes it started.
struct Memory {
  double mainUss = 0;
  double mainPss = 0;
  double webkitUss = 0;
  double webkitPss = 0;
};

Memory memoryOf(const std::vector<pid_t>& tree) {
  Memory memory;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (auto figures = brindlet::bench::memoryOf(tree[i])) {
      const double uss = static_cast<double>(figures->ussKiB) / 1024;
      const double pss = static_cast<double>(figures->pssKiB) / 1024;
      (i == 0 ? memory.mainUss : memory.webkitUss) += uss;
      (i == 0 ? memory.mainPss : memory.webkitPss) += pss;
    }
  }
  return memory;
}

void addMemory(Figures& figures, const std::string& scene, const std::string& label,
               const Memory& memory) {
  figures.add(scene + ": USS MiB, main process", label, memory.mainUss);
  figures.add(scene + ": USS MiB, WebKit processes", label, memory.webkitUss);
  figures.add(scene + ": PSS MiB, main process", label, memory.mainPss);
  figures.add(scene + ": PSS MiB, WebKit processes", label, memory.webkitPss);
}

// One launch of a probe: up to "ready", then `settle` seconds, then `measure` with the process
// tree; the probe is stopped afterwards.
template <typename Measure>
bool withLaunchedProbe(const Probe& probe, double settleSeconds, Measure&& measure) {
  ScratchHome home;
  LaunchedProbe launched(probe, home);
  if (!launched.waitForReady(60)) {
    std::printf("  %s: no ready within 60 s\n", probe.label.c_str());
    return false;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
  const auto tree = brindlet::bench::processTree(launched.pid());
  measure(tree);
  launched.stop();
  waitForTreeGone(tree, 5);
  return true;
}

// At rest: memory after settling, then the cost of doing nothing.
int runRest(int launches, double settleSeconds, double seconds, const std::vector<Probe>& probes) {
  int status = 0;
  Figures figures;
  for (int launch = 1; launch <= launches; ++launch) {
    for (const auto& probe : probes) {
      std::printf("%s, launch %d\n", probe.label.c_str(), launch);
      const bool ran = withLaunchedProbe(probe, settleSeconds, [&](const auto& tree) {
        addMemory(figures, "at rest", probe.label, memoryOf(tree));
        const Cost cost = measureCost(tree, seconds, [&] {
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        });
        addCost(figures, "at rest", probe.label, cost, seconds);
      });
      status |= ran ? 0 : 1;
    }
  }
  figures.print("at rest");
  figures.printTable();
  return status;
}

// The pointer in motion, one scene after another in each launch.
int runMotion(int launches, double settleSeconds, double seconds, double rate,
              const std::vector<Probe>& probes) {
  const PointerScene scenes[] = {PointerScene::midScreen, PointerScene::drag,
                                 PointerScene::topBand};
  int status = 0;
  Figures figures;
  for (int launch = 1; launch <= launches; ++launch) {
    for (const auto& probe : probes) {
      std::printf("%s, launch %d\n", probe.label.c_str(), launch);
      const bool ran = withLaunchedProbe(probe, settleSeconds, [&](const auto& tree) {
        for (const auto scene : scenes) {
          std::printf("  %s\n", brindlet::bench::sceneName(scene).c_str());
          const Cost cost = measureCost(tree, seconds, [&] {
            brindlet::bench::PointerScenePlayer player(scene, rate, seconds);
          });
          addCost(figures, brindlet::bench::sceneName(scene), probe.label, cost, seconds);
          std::this_thread::sleep_for(std::chrono::seconds(1));
        }
      });
      status |= ran ? 0 : 1;
    }
  }
  figures.print("pointer in motion");
  figures.printTable();
  return status;
}

// One opening and closing. Brindlet's fan as a person opens it: the pointer comes to rest at the
// top edge (the panel maps at once, the fan opens after the hover delay), then goes back down
// (the fan closes after the dismissal delay and its panel is hidden); the bare window is shown
// and hidden by a signal instead. Milliseconds, or -1 for what was not seen.
struct Reveal {
  double mappedMs = -1;
  double openMs = -1;
  double hiddenMs = -1;
};

class XTestPointerMover {
 public:
  XTestPointerMover() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) {
      const int screen = DefaultScreen(display_);
      centre_ = {DisplayWidth(display_, screen) / 2, DisplayHeight(display_, screen) / 2};
    }
  }
  XTestPointerMover(const XTestPointerMover&) = delete;
  XTestPointerMover& operator=(const XTestPointerMover&) = delete;
  ~XTestPointerMover() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  void moveTo(int x, int y) {
    if (display_ != nullptr) {
      XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
      XSync(display_, False);
    }
  }
  std::pair<int, int> centre() const { return centre_; }

 private:
  Display* display_;
  std::pair<int, int> centre_{640, 400};
};

double msBetween(std::chrono::steady_clock::time_point from,
                 const std::optional<std::chrono::steady_clock::time_point>& to) {
  return to ? std::chrono::duration<double, std::milli>(*to - from).count() : -1;
}

Reveal revealOnce(bool brindlet, pid_t pid, brindlet::bench::WindowWatch& watch,
                  XTestPointerMover& pointer) {
  using Change = brindlet::bench::WindowWatch::Change;
  const auto [cx, cy] = pointer.centre();
  Reveal reveal;
  watch.drain();
  const auto start = std::chrono::steady_clock::now();
  if (brindlet) {
    pointer.moveTo(cx, 0);
  } else {
    kill(pid, SIGUSR1);
  }
  reveal.mappedMs = msBetween(start, watch.waitFor(Change::mapped, 5));
  if (brindlet && reveal.mappedMs >= 0) {
    // Opening lets the panel take the mouse: its input shape changes.
    reveal.openMs = msBetween(start, watch.waitFor(Change::inputShape, 3));
  }
  std::this_thread::sleep_until(start + std::chrono::milliseconds(1200));
  const auto away = std::chrono::steady_clock::now();
  if (brindlet) {
    pointer.moveTo(cx, cy);
  } else {
    kill(pid, SIGUSR1);
  }
  reveal.hiddenMs = msBetween(away, watch.waitFor(Change::unmapped, 5));
  // A motion with the fan closed, so that the next arrival at the edge is a fresh one.
  pointer.moveTo(cx + 20, cy + 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return reveal;
}

// Rest, three openings and closings, then rest again in two periods: how soon the processes
// are back to what they cost before.
int runReveals(int launches, double settleSeconds, double seconds,
               const std::vector<Probe>& probes) {
  int status = 0;
  Figures figures;
  const std::string span = std::to_string(static_cast<int>(seconds));
  const std::string twice = std::to_string(static_cast<int>(2 * seconds));
  for (int launch = 1; launch <= launches; ++launch) {
    for (const auto& probe : probes) {
      std::printf("%s, launch %d\n", probe.label.c_str(), launch);
      const bool brindlet = splitLabel(probe.label).brindlet;
      XTestPointerMover pointer;
      pointer.moveTo(pointer.centre().first, pointer.centre().second);
      const bool ran = withLaunchedProbe(probe, settleSeconds, [&](const auto& tree) {
        brindlet::bench::WindowWatch watch(tree[0]);
        std::printf("  at rest before\n");
        const Cost before = measureCost(tree, seconds, [&] {
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        });
        addCost(figures, "at rest before three reveals", probe.label, before, seconds);
        for (int round = 1; round <= 3; ++round) {
          const Reveal reveal = revealOnce(brindlet, tree[0], watch, pointer);
          std::printf(
              "  reveal %d: mapped after %.1f ms, open after %.0f ms; hidden %.0f ms after "
              "the close began\n",
              round, reveal.mappedMs, reveal.openMs, reveal.hiddenMs);
          if (reveal.mappedMs >= 0) {
            figures.add("reveal: to the window mapped, ms (Brindlet: from the pointer at the edge)",
                        probe.label, reveal.mappedMs);
          } else {
            status = 1;  // the scene did not happen as described
          }
          if (reveal.openMs >= 0) {
            figures.add("reveal: pointer at the edge to the fan open, ms", probe.label,
                        reveal.openMs);
          }
          // The fan closes after its dismissal and hide delays; the bare window when told.
          if (brindlet && reveal.hiddenMs >= 0) {
            figures.add("close: pointer away to the fan's panel hidden, ms", probe.label,
                        reveal.hiddenMs);
          }
        }
        std::printf("  the first %s s after the last close\n", span.c_str());
        const Cost after = measureCost(tree, seconds, [&] {
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        });
        addCost(figures, "0-" + span + " s after three reveals", probe.label, after, seconds);
        std::printf("  %s to %s s after\n", span.c_str(), twice.c_str());
        const Cost later = measureCost(tree, seconds, [&] {
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        });
        addCost(figures, span + "-" + twice + " s after three reveals", probe.label, later,
                seconds);
      });
      status |= ran ? 0 : 1;
    }
  }
  figures.print("three reveals (Brindlet: the pointer at the top edge; bare: the window shown)");
  figures.printTable();
  return status;
}

std::optional<Probe> parseProbe(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) {
    return std::nullopt;
  }
  gchar** words = nullptr;
  if (!g_shell_parse_argv(text.c_str() + equals + 1, nullptr, &words, nullptr)) {
    return std::nullopt;
  }
  Probe probe{text.substr(0, equals), {}};
  for (gchar** word = words; *word != nullptr; ++word) {
    probe.argv.emplace_back(*word);
  }
  g_strfreev(words);
  return probe;
}

int usage() {
  std::fprintf(stderr,
               "usage: launch_bench startup <runs> <label>=<command> ...\n"
               "       launch_bench rest <launches> <settle s> <s> <label>=<command> ...\n"
               "       launch_bench motion <launches> <settle s> <s> <rate> <label>=<command> "
               "...\n"
               "       launch_bench reveals <launches> <settle s> <s> <label>=<command> ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const std::string mode = words.empty() ? "" : words[0];
  const std::map<std::string, std::size_t> firstProbe{
      {"startup", 2}, {"rest", 4}, {"motion", 5}, {"reveals", 4}};
  const auto first = firstProbe.find(mode);
  if (first == firstProbe.end() || words.size() <= first->second) {
    return usage();
  }
  std::vector<Probe> probes;
  for (std::size_t i = first->second; i < words.size(); ++i) {
    auto probe = parseProbe(words[i]);
    if (!probe || probe->argv.empty()) {
      return usage();
    }
    probes.push_back(*probe);
  }
  signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (mode == "startup") {
    return runStartup(std::stoi(words[1]), probes);
  }
  if (mode == "rest") {
    return runRest(std::stoi(words[1]), std::stod(words[2]), std::stod(words[3]), probes);
  }
  if (mode == "reveals") {
    return runReveals(std::stoi(words[1]), std::stod(words[2]), std::stod(words[3]), probes);
  }
  return runMotion(std::stoi(words[1]), std::stod(words[2]), std::stod(words[3]),
                   std::stod(words[4]), probes);
}
