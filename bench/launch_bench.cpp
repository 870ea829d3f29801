// Launches probe programs (bench/gui/brindlet_probe, bench/webkit/bare_webview_probe) and
// prints what their launches cost: the time to the page's "ready"; at rest, memory, CPU time
// and scheduler wake-ups of the probe and of every process it started (WebKit's web and
// network processes); the same while the pointer moves. Figures are printed, never judged.
//
//   launch_bench startup <runs> <label>=<command> [<label>=<command> ...]
//   launch_bench rest <settle seconds> <idle seconds> <label>=<command> [...]
//   launch_bench motion <settle seconds> <seconds> <rate> <label>=<command> [...]
//
// Labels read "brindlet:<scene>" or "bare:<scene>"; each scene's two figures end up side by
// side in the "TABLE|figure|Brindlet|bare" lines printed last (bench/run-benchmarks.sh
// gathers them into one table). Like is compared with like: a hidden fan with a window never
// shown, a shown fan with a shown window.
//
// A command is split like a shell would; "{home}" in it becomes the run's scratch folder. Each
// run gets fresh XDG data, config, cache and state folders and TMPDIR under that folder, and
// BRINDLET_BENCH_LAUNCH_NS (CLOCK_MONOTONIC just before the spawn), which the probes subtract
// from the moment they see "ready". A probe prints "ready <ms since launch> <ms since process
// start>" on standard output.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ProcFiles.h"
#include "support/SchedulerWakeups.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using brindlet::bench::MemoryFigures;
using brindlet::bench::ThreadCounters;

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

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const auto middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<std::pair<double, double>> launchOnce(const Probe& probe) {
  ScratchHome home;
  LaunchedProbe launched(probe, home);
  auto ready = launched.waitForReady(60);
  const auto tree = brindlet::bench::processTree(launched.pid());
  launched.stop();
  waitForTreeGone(tree, 5);
  return ready;
}

// One line of the summary table: a figure, Brindlet's value and the bare window's.
void tableRow(const std::string& figure, double brindlet, std::optional<double> bare) {
  if (bare) {
    std::printf("TABLE|%s|%.3f|%.3f\n", figure.c_str(), brindlet, *bare);
  } else {
    std::printf("TABLE|%s|%.3f|-\n", figure.c_str(), brindlet);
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

// Pairs each scene's Brindlet figure with the bare window's, in the order first seen.
class SceneTable {
 public:
  void add(const std::string& figure, const std::string& label, double value) {
    const auto [brindlet, scene] = splitLabel(label);
    const std::string name = figure + ", " + scene;
    if (!rows_.contains(name)) {
      order_.push_back(name);
    }
    (brindlet ? rows_[name].first : rows_[name].second) = value;
  }
  void print() const {
    for (const auto& name : order_) {
      const auto& [brindlet, bare] = rows_.at(name);
      if (brindlet) {
        tableRow(name, *brindlet, bare);
      }
    }
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::pair<std::optional<double>, std::optional<double>>> rows_;
};

int runStartup(int runs, const std::vector<Probe>& probes) {
  std::map<std::string, std::vector<double>> sinceLaunch;
  std::map<std::string, std::vector<double>> sinceStart;
  // One discarded launch each, so every measured launch finds the files in the page cache.
  for (const auto& probe : probes) {
    if (auto ready = launchOnce(probe)) {
      std::printf("%-24s warm-up: %7.1f ms (not counted)\n", probe.label.c_str(), ready->first);
    } else {
      std::printf("%-24s warm-up: no ready within 60 s\n", probe.label.c_str());
    }
  }
  // Interleaved, so drifts of the machine touch every probe alike.
  for (int run = 0; run < runs; ++run) {
    for (const auto& probe : probes) {
      auto ready = launchOnce(probe);
      if (!ready) {
        std::printf("%-24s run %d: no ready within 60 s\n", probe.label.c_str(), run + 1);
        continue;
      }
      sinceLaunch[probe.label].push_back(ready->first);
      sinceStart[probe.label].push_back(ready->second);
      std::printf("%-24s run %2d: %7.1f ms since spawn (%.0f ms since process start, /proc)\n",
                  probe.label.c_str(), run + 1, ready->first, ready->second);
    }
  }
  std::printf("\nstart-up to \"ready\", %d runs each\n", runs);
  SceneTable table;
  std::printf("%-24s %9s %9s %9s   %s\n", "", "median", "min", "max", "median by /proc start");
  for (const auto& probe : probes) {
    const auto& values = sinceLaunch[probe.label];
    if (values.empty()) {
      std::printf("%-24s no successful run\n", probe.label.c_str());
      continue;
    }
    std::printf("%-24s %6.1f ms %6.1f ms %6.1f ms   %.0f ms\n", probe.label.c_str(), median(values),
                *std::ranges::min_element(values), *std::ranges::max_element(values),
                median(sinceStart[probe.label]));
    table.add("start-up to \"ready\" ms (median)", probe.label, median(values));
  }
  table.print();
  return 0;
}

void printMemory(const std::string& title, const std::vector<pid_t>& tree) {
  std::printf("  %s\n", title.c_str());
  MemoryFigures total;
  for (pid_t pid : tree) {
    auto memory = brindlet::bench::memoryOf(pid);
    if (!memory) {
      continue;
    }
    std::printf("    %-7d %-22s RSS %8.1f MiB   PSS %8.1f MiB\n", pid,
                brindlet::bench::commandName(pid).c_str(), memory->rssKiB / 1024.0,
                memory->pssKiB / 1024.0);
    total.rssKiB += memory->rssKiB;
    total.pssKiB += memory->pssKiB;
  }
  std::printf("    %-30s RSS %8.1f MiB   PSS %8.1f MiB\n", "all processes", total.rssKiB / 1024.0,
              total.pssKiB / 1024.0);
}

// CPU time and context switches of one process over a period. Threads come and go (thread
// pools), so the threads are sampled every second: a thread's counts are added up from sample
// to sample, a thread born in between counts in full, and one that ends loses at most its
// last second.
class IdleMeter {
 public:
  explicit IdleMeter(pid_t pid) : pid_(pid) {
    startCpu_ = brindlet::bench::cpuSecondsOf(pid).value_or(0);
    last_ = brindlet::bench::threadsOf(pid);
  }

  void sample() {
    auto now = brindlet::bench::threadsOf(pid_);
    if (now.empty()) {
      return;  // the process has gone
    }
    for (const auto& [tid, counters] : now) {
      const auto before = last_.find(tid);
      const ThreadCounters base = before != last_.end() ? before->second : ThreadCounters{};
      switches_ += counters.contextSwitches - base.contextSwitches;
      runNanoseconds_ += counters.runNanoseconds - base.runNanoseconds;
    }
    for (const auto& [tid, counters] : last_) {
      exitedThreads_ += now.contains(tid) ? 0 : 1;
    }
    last_ = std::move(now);
    if (auto cpu = brindlet::bench::cpuSecondsOf(pid_)) {
      endCpu_ = *cpu;
    }
  }

  pid_t pid() const { return pid_; }
  double cpuSeconds() const { return endCpu_ - startCpu_; }
  double scheduledSeconds() const { return static_cast<double>(runNanoseconds_) / 1e9; }
  long switches() const { return switches_; }
  int threads() const { return static_cast<int>(last_.size()); }
  int exitedThreads() const { return exitedThreads_; }

 private:
  pid_t pid_;
  double startCpu_ = 0;
  double endCpu_ = 0;
  std::map<pid_t, ThreadCounters> last_;
  long switches_ = 0;
  std::uint64_t runNanoseconds_ = 0;
  int exitedThreads_ = 0;
};

// Moves the pointer through XTest as a user would (real motion, raw events included): a circle
// of 150 pixels around the middle of the screen, `rate` times a second.
class PointerMotion {
 public:
  PointerMotion(double rate, double seconds)
      : thread_([rate, seconds] {
          Display* display = XOpenDisplay(nullptr);
          if (display == nullptr) {
            return;
          }
          const int screen = DefaultScreen(display);
          const double cx = DisplayWidth(display, screen) / 2.0;
          const double cy = DisplayHeight(display, screen) / 2.0;
          const auto start = std::chrono::steady_clock::now();
          const auto step = std::chrono::duration<double>(1.0 / rate);
          const int steps = static_cast<int>(rate * seconds);
          for (int i = 0; i < steps; ++i) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(step * i));
            const double angle = 2 * M_PI * i / rate;  // one turn a second
            XTestFakeMotionEvent(display, -1, static_cast<int>(cx + 150 * std::cos(angle)),
                                 static_cast<int>(cy + 150 * std::sin(angle)), CurrentTime);
            XFlush(display);
          }
          XCloseDisplay(display);
        }) {}
  PointerMotion(const PointerMotion&) = delete;
  PointerMotion& operator=(const PointerMotion&) = delete;
  ~PointerMotion() { thread_.join(); }

 private:
  std::thread thread_;
};

struct Cost {
  double cpuSeconds = 0;      // every process of the tree
  double mainCpuSeconds = 0;  // the launched process alone
  std::optional<double> wakeupsPerSecond;
  std::optional<double> mainWakeupsPerSecond;
};

// CPU time (utime + stime, every process of the tree) and scheduler wake-ups over a period.
// perf filters on thread ids, so the period is counted in slices of a few seconds, each with
// the threads alive at its start: threads born later are missed only until the next slice.
Cost measureCost(const std::vector<pid_t>& tree, double seconds, const char* what) {
  constexpr double kSlice = 5;
  std::vector<IdleMeter> meters(tree.begin(), tree.end());
  std::optional<std::vector<long>> counts(std::vector<long>(tree.size(), 0));
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
  auto next = start;
  for (double done = 0; done < seconds; done += kSlice) {
    const double slice = std::min(kSlice, seconds - done);
    std::vector<std::vector<pid_t>> threads;
    for (std::size_t i = 0; i < tree.size(); ++i) {
      std::vector<pid_t> ids;
      for (const auto& [tid, counters] : brindlet::bench::threadsOf(tree[i])) {
        ids.push_back(tid);
      }
      threads.push_back(std::move(ids));
    }
    brindlet::bench::SchedulerWakeups wakeups(threads, slice);
    const auto sliceEnd =
        std::min(end, next + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(slice)));
    for (next += std::chrono::seconds(1); next < sliceEnd; next += std::chrono::seconds(1)) {
      std::this_thread::sleep_until(next);
      for (auto& meter : meters) {
        meter.sample();
      }
    }
    next = sliceEnd;
    const auto sliceCounts = wakeups.counts();
    if (!sliceCounts) {
      counts.reset();
    } else if (counts) {
      for (std::size_t i = 0; i < counts->size(); ++i) {
        (*counts)[i] += (*sliceCounts)[i];
      }
    }
  }
  std::this_thread::sleep_until(end);
  for (auto& meter : meters) {
    meter.sample();
  }
  std::printf(
      "  %s over %.0f s. CPU: utime+stime; wake-ups: the kernel's sched_wakeup events of the "
      "process's threads (perf)%s; switches: context switches, for reference\n",
      what, seconds, counts ? "" : " UNAVAILABLE");
  Cost cost;
  long totalWakeups = 0;
  for (std::size_t i = 0; i < meters.size(); ++i) {
    const auto& meter = meters[i];
    char woken[32] = "      -";
    if (counts) {
      std::snprintf(woken, sizeof woken, "%7.2f", static_cast<double>((*counts)[i]) / seconds);
      totalWakeups += (*counts)[i];
    }
    std::printf(
        "    %-7d %-22s CPU %6.3f s (%.3f%%)  wake-ups %s/s  switches %7.2f/s  threads %d "
        "(%d ended)\n",
        meter.pid(), brindlet::bench::commandName(meter.pid()).c_str(), meter.cpuSeconds(),
        100 * meter.cpuSeconds() / seconds, woken, static_cast<double>(meter.switches()) / seconds,
        meter.threads(), meter.exitedThreads());
    cost.cpuSeconds += meter.cpuSeconds();
  }
  cost.mainCpuSeconds = meters.empty() ? 0 : meters.front().cpuSeconds();
  if (counts && !counts->empty()) {
    cost.wakeupsPerSecond = static_cast<double>(totalWakeups) / seconds;
    cost.mainWakeupsPerSecond = static_cast<double>(counts->front()) / seconds;
  }
  std::printf("    %-30s CPU %6.3f s (%.3f%%)", "all processes", cost.cpuSeconds,
              100 * cost.cpuSeconds / seconds);
  if (cost.wakeupsPerSecond) {
    std::printf("  wake-ups %.2f/s", *cost.wakeupsPerSecond);
  }
  std::printf("\n");
  return cost;
}

double pssMiB(const std::vector<pid_t>& tree) {
  long kib = 0;
  for (pid_t pid : tree) {
    if (auto memory = brindlet::bench::memoryOf(pid)) {
      kib += memory->pssKiB;
    }
  }
  return static_cast<double>(kib) / 1024;
}

void addCost(SceneTable& table, const std::string& prefix, const std::string& label,
             const Cost& cost, double seconds) {
  table.add(prefix + "CPU s in " + std::to_string(static_cast<int>(seconds)) + " s, all processes",
            label, cost.cpuSeconds);
  table.add(prefix + "CPU s in " + std::to_string(static_cast<int>(seconds)) + " s, main process",
            label, cost.mainCpuSeconds);
  if (cost.wakeupsPerSecond) {
    table.add(prefix + "wake-ups/s, all processes", label, *cost.wakeupsPerSecond);
    table.add(prefix + "wake-ups/s, main process", label, *cost.mainWakeupsPerSecond);
  }
}

// At rest: memory after settling, then the cost of doing nothing. With a motion rate, the
// pointer moves through XTest during the measured period instead.
int runRest(double settleSeconds, double idleSeconds, const std::vector<Probe>& probes,
            std::optional<double> motionRate) {
  int status = 0;
  SceneTable table;
  for (const auto& probe : probes) {
    ScratchHome home;
    LaunchedProbe launched(probe, home);
    std::printf("%s\n", probe.label.c_str());
    if (!launched.waitForReady(60)) {
      std::printf("  no ready within 60 s\n");
      status = 1;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    const auto tree = brindlet::bench::processTree(launched.pid());
    if (!motionRate) {
      printMemory("memory after " + std::to_string(static_cast<int>(settleSeconds)) +
                      " s at rest after \"ready\"",
                  tree);
      table.add("at rest: PSS MiB, all processes", probe.label, pssMiB(tree));
      const Cost cost = measureCost(tree, idleSeconds, "idle cost");
      addCost(table, "at rest: ", probe.label, cost, idleSeconds);
      printMemory("memory after the idle period", brindlet::bench::processTree(launched.pid()));
    } else {
      std::optional<PointerMotion> motion;
      motion.emplace(*motionRate, idleSeconds);
      const Cost cost = measureCost(tree, idleSeconds, "pointer moving mid-screen");
      motion.reset();
      addCost(table, "pointer in motion: ", probe.label, cost, idleSeconds);
    }
    launched.stop();
    waitForTreeGone(tree, 5);
  }
  table.print();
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
               "       launch_bench rest <settle s> <idle s> <label>=<command> ...\n"
               "       launch_bench motion <settle s> <seconds> <rate> <label>=<command> ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const bool startup = !words.empty() && words[0] == "startup";
  const bool rest = !words.empty() && words[0] == "rest";
  const bool motion = !words.empty() && words[0] == "motion";
  const std::size_t firstProbe = startup ? 2 : motion ? 4 : 3;
  if ((!startup && !rest && !motion) || words.size() <= firstProbe) {
    return usage();
  }
  std::vector<Probe> probes;
  for (std::size_t i = firstProbe; i < words.size(); ++i) {
    auto probe = parseProbe(words[i]);
    if (!probe || probe->argv.empty()) {
      return usage();
    }
    probes.push_back(*probe);
  }
  signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (startup) {
    return runStartup(std::stoi(words[1]), probes);
  }
  return runRest(std::stod(words[1]), std::stod(words[2]), probes,
                 motion ? std::optional(std::stod(words[3])) : std::nullopt);
}
