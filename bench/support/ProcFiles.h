#pragma once

// Readers of /proc for the launch benchmarks: process trees, memory, CPU time and context
// switches. Linux only; every reader returns nothing for a process that has gone.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brindlet::bench {

struct MemoryFigures {
  long rssKiB = 0;
  long pssKiB = 0;
  // The PSS by kind. The files' share moves with whatever else maps the same libraries.
  long pssAnonKiB = 0;
  long pssShmemKiB = 0;
  long pssFileKiB = 0;
};

// One thread's counters: voluntary + nonvoluntary context switches and time on a CPU.
struct ThreadCounters {
  long contextSwitches = 0;
  std::uint64_t runNanoseconds = 0;  // schedstat
};

inline std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of /proc/<pid>/stat after the command name (which may hold spaces and
// parentheses); index 0 is field 3 ("state").
inline std::optional<std::vector<std::string>> statFieldsAfterName(pid_t pid) {
  auto text = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (!text) {
    return std::nullopt;
  }
  const auto close = text->rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream rest(text->substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) {
    fields.push_back(field);
  }
  return fields;
}

inline std::string commandName(pid_t pid) {
  auto text = readWholeFile("/proc/" + std::to_string(pid) + "/comm");
  if (!text) {
    return "?";
  }
  while (!text->empty() && text->back() == '\n') {
    text->pop_back();
  }
  return *text;
}

// `root` and every process descended from it, root first.
inline std::vector<pid_t> processTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const pid_t pid = std::stoi(name);
    if (auto fields = statFieldsAfterName(pid); fields && fields->size() > 1) {
      children.emplace(std::stoi((*fields)[1]), pid);
    }
  }
  std::vector<pid_t> tree{root};
  for (std::size_t next = 0; next < tree.size(); ++next) {
    auto [first, last] = children.equal_range(tree[next]);
    for (auto it = first; it != last; ++it) {
      tree.push_back(it->second);
    }
  }
  return tree;
}

inline std::optional<MemoryFigures> memoryOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  if (!in) {
    return std::nullopt;
  }
  MemoryFigures figures;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    fields >> key >> value;
    if (key == "Rss:") {
      figures.rssKiB = value;
    } else if (key == "Pss:") {
      figures.pssKiB = value;
    } else if (key == "Pss_Anon:") {
      figures.pssAnonKiB = value;
    } else if (key == "Pss_Shmem:") {
      figures.pssShmemKiB = value;
    } else if (key == "Pss_File:") {
      figures.pssFileKiB = value;
    }
  }
  return figures;
}

inline long contextSwitchesOfTask(const std::filesystem::path& task) {
  std::ifstream in(task / "status");
  long total = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:")) {
      total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

// utime + stime of the whole process, exited threads included (clock-tick resolution).
inline std::optional<double> cpuSecondsOf(pid_t pid) {
  const auto fields = statFieldsAfterName(pid);
  if (!fields || fields->size() < 13) {
    return std::nullopt;
  }
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  // utime and stime are fields 14 and 15.
  return (std::stod((*fields)[11]) + std::stod((*fields)[12])) / ticks;
}

// The counters of each live thread, by thread id.
inline std::map<pid_t, ThreadCounters> threadsOf(pid_t pid) {
  std::map<pid_t, ThreadCounters> threads;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    ThreadCounters counters;
    counters.contextSwitches = contextSwitchesOfTask(task.path());
    if (auto schedstat = readWholeFile(task.path() / "schedstat")) {
      std::istringstream numbers(*schedstat);
      numbers >> counters.runNanoseconds;
    }
    threads[std::stoi(task.path().filename().string())] = counters;
  }
  return threads;
}

}  // namespace brindlet::bench
