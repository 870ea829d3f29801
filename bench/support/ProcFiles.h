#pragma once

// Readers of /proc for the launch benchmarks: process trees, memory and mapped libraries. Linux
// only; every reader returns nothing for a process that has gone.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brindlet::bench {

struct MemoryFigures {
  long rssKiB = 0;
  long pssKiB = 0;
  // Pages no other process maps (private clean + private dirty): what the process costs the
  // machine by itself, whatever else maps the same libraries.
  long ussKiB = 0;
  // The PSS by kind. The files' share moves with whatever else maps the same libraries.
  long pssAnonKiB = 0;
  long pssShmemKiB = 0;
  long pssFileKiB = 0;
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
    } else if (key == "Private_Clean:" || key == "Private_Dirty:") {
      figures.ussKiB += value;
    }
  }
  return figures;
}

// The process's parent, when it still runs.
inline std::optional<pid_t> parentOf(pid_t pid) {
  const auto fields = statFieldsAfterName(pid);
  if (!fields || fields->size() < 2) {
    return std::nullopt;
  }
  return std::stoi((*fields)[1]);
}

// The first process named `name` (its command name) that is a child of this process's nearest
// ancestor having one: the X server or the window manager that the display script started
// beside the benchmark, not those of anyone else's display.
inline std::optional<pid_t> processBesideUs(const std::string& name) {
  for (auto ancestor = parentOf(getpid()); ancestor && *ancestor > 1;
       ancestor = parentOf(*ancestor)) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const auto file = entry.path().filename().string();
      if (file.find_first_not_of("0123456789") != std::string::npos) {
        continue;
      }
      const pid_t pid = std::stoi(file);
      if (parentOf(pid) == ancestor && commandName(pid) == name) {
        return pid;
      }
    }
  }
  return std::nullopt;
}

// How many shared libraries the process has mapped.
inline int sharedLibrariesOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(in, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) {
      continue;
    }
    const std::string path = line.substr(slash);
    const auto name = path.substr(path.rfind('/') + 1);
    if (name.ends_with(".so") || name.find(".so.") != std::string::npos) {
      libraries.insert(path);
    }
  }
  return static_cast<int>(libraries.size());
}

}  // namespace brindlet::bench
