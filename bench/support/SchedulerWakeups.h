#pragma once

// Real scheduler wake-ups of given threads over a period: the kernel's sched_wakeup tracepoint
// (a sleeping thread made runnable), counted by `perf stat` across all CPUs with an in-kernel
// filter on the woken thread's id, one count per group of threads. Context switches are not
// wake-ups: a busy thread preempted counts as a switch, and one wake-up may bring several.
// Needs perf and the right to trace (root, or perf_event_paranoid ≤ -1).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace brindlet::bench {

class SchedulerWakeups {
 public:
  // Starts counting now for `seconds`; each group is the thread ids of one process.
  SchedulerWakeups(const std::vector<std::vector<pid_t>>& groups, double seconds) {
    char pattern[] = "/tmp/brindlet-wakeups-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
      return;
    }
    close(fd);
    output_ = pattern;
    std::vector<std::string> words{"perf", "stat", "--all-cpus", "-x", ",", "-o", output_};
    for (const auto& threads : groups) {
      std::string filter;
      for (pid_t tid : threads) {
        filter += (filter.empty() ? "" : " || ") + std::string("pid == ") + std::to_string(tid);
      }
      words.insert(words.end(), {"-e", "sched:sched_wakeup", "--filter",
                                 filter.empty() ? std::string("pid == 0") : filter});
    }
    words.insert(words.end(), {"--", "sleep", std::to_string(seconds)});
    std::vector<char*> argv;
    for (auto& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "perf", &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    groups_ = groups.size();
  }
  SchedulerWakeups(const SchedulerWakeups&) = delete;
  SchedulerWakeups& operator=(const SchedulerWakeups&) = delete;
  ~SchedulerWakeups() {
    if (pid_ > 0) {
      kill(pid_, SIGINT);
      waitpid(pid_, nullptr, 0);
    }
    if (!output_.empty()) {
      unlink(output_.c_str());
    }
  }

  // Waits for the period to end; one count per group, or nothing when perf could not count.
  std::optional<std::vector<long>> counts() {
    if (pid_ <= 0) {
      return std::nullopt;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return std::nullopt;
    }
    std::ifstream in(output_);
    std::vector<long> values;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') {
        continue;
      }
      const auto comma = line.find(',');
      try {
        values.push_back(std::stol(line.substr(0, comma)));
      } catch (const std::exception&) {
        return std::nullopt;  // "<not counted>" or "<not supported>"
      }
    }
    if (values.size() != groups_) {
      return std::nullopt;
    }
    return values;
  }

 private:
  pid_t pid_ = -1;
  std::string output_;
  std::size_t groups_ = 0;
};

}  // namespace brindlet::bench
