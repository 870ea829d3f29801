#pragma once

// CPU time and scheduler wake-ups of whole processes over a period, counted by `perf stat` on
// the process's threads with counters that threads born during the period inherit and hand
// back when they end, so threads that come and go (WebKit's collectors, thread pools) all
// count. CPU time is the task clock (nanoseconds on a CPU). Wake-ups are how many times a
// thread went to sleep (the kernel's sched_switch tracepoint with the thread leaving the CPU
// asleep, interruptible or not), each sleep ending in one wake-up; preemptions are not
// wake-ups and do not count. Needs perf and the right to trace (root, or
// perf_event_paranoid ≤ 1 for one's own processes).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace brindlet::bench {

class ProcessCounters {
 public:
  struct Counts {
    long wakeups = 0;
    double cpuSeconds = 0;
  };

  // Starts counting now for `seconds`, one count per process.
  ProcessCounters(const std::vector<pid_t>& processes, double seconds) {
    for (pid_t process : processes) {
      counters_.push_back(start(process, seconds));
    }
  }
  ProcessCounters(const ProcessCounters&) = delete;
  ProcessCounters& operator=(const ProcessCounters&) = delete;
  ~ProcessCounters() {
    for (auto& counter : counters_) {
      if (counter.perf > 0) {
        kill(counter.perf, SIGINT);
        waitpid(counter.perf, nullptr, 0);
      }
      if (!counter.output.empty()) {
        unlink(counter.output.c_str());
      }
    }
  }

  // Waits for the period to end; the counts of each process (nothing for a process perf could
  // not count, for example because it ended).
  std::vector<std::optional<Counts>> counts() {
    std::vector<std::optional<Counts>> values;
    for (auto& counter : counters_) {
      values.push_back(finish(counter));
    }
    return values;
  }

 private:
  struct Counter {
    pid_t perf = -1;
    std::string output;
  };

  static Counter start(pid_t process, double seconds) {
    Counter counter;
    char pattern[] = "/tmp/brindlet-wakeups-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
      return counter;
    }
    close(fd);
    counter.output = pattern;
    std::vector<std::string> words{"perf",
                                   "stat",
                                   "-x",
                                   ",",
                                   "-o",
                                   counter.output,
                                   "-e",
                                   "sched:sched_switch",
                                   "--filter",
                                   "prev_state & 3",
                                   "-e",
                                   "task-clock",
                                   "-p",
                                   std::to_string(process),
                                   "--",
                                   "sleep",
                                   std::to_string(seconds)};
    std::vector<char*> argv;
    for (auto& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&counter.perf, "perf", &actions, nullptr, argv.data(), environ) != 0) {
      counter.perf = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return counter;
  }

  static std::optional<Counts> finish(Counter& counter) {
    if (counter.perf <= 0) {
      return std::nullopt;
    }
    int status = 0;
    waitpid(counter.perf, &status, 0);
    counter.perf = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return std::nullopt;
    }
    // Lines of "value,unit,event,...": the switches, then the task clock in milliseconds.
    std::ifstream in(counter.output);
    std::optional<long> switches;
    std::optional<double> milliseconds;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') {
        continue;
      }
      // A process that never ran in the period is "<not counted>": nothing to count.
      const std::string field = line.substr(0, line.find(','));
      const std::string value = field == "<not counted>" ? "0" : field;
      try {
        if (line.find("sched:sched_switch") != std::string::npos) {
          switches = std::stol(value);
        } else if (line.find("task-clock") != std::string::npos) {
          milliseconds = std::stod(value);
        }
      } catch (const std::exception&) {
        return std::nullopt;  // "<not supported>"
      }
    }
    if (!switches || !milliseconds) {
      return std::nullopt;
    }
    return Counts{*switches, *milliseconds / 1000};
  }

  std::vector<Counter> counters_;
};

}  // namespace brindlet::bench
