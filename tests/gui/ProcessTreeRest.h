#pragma once

// Whether a process and everything it started (web processes, helpers) has come to rest: the
// processor time they used, read from /proc, stops growing. What another process does inside
// (a page loading, a start-up's last steps) shows nowhere else from outside.

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "MainLoopRun.h"

namespace brindlet::testing {

// The user and system clock ticks `pid` and its descendants have used so far.
inline unsigned long long processTreeTicks(int pid) {
  struct Stat {
    int parent = 0;
    unsigned long long ticks = 0;
  };
  std::map<int, Stat> processes;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    return 0;
  }
  while (const dirent* entry = readdir(proc)) {
    const int id = std::atoi(entry->d_name);
    if (id <= 0) {
      continue;
    }
    std::ifstream file("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
      continue;  // gone meanwhile
    }
    // The name in parentheses may hold spaces: the fields start after its closing one.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    Stat stat;
    unsigned long long user = 0;
    unsigned long long system = 0;
    fields >> skip >> stat.parent;              // state, ppid
    for (int field = 5; field < 14; ++field) {  // pgrp … cmajflt
      fields >> skip;
    }
    fields >> user >> system;  // utime, stime
    stat.ticks = user + system;
    processes[id] = stat;
  }
  closedir(proc);
  std::set<int> tree{pid};
  unsigned long long ticks = 0;
  // Parents come before their children in no promised order: repeat until nothing joins.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [id, stat] : processes) {
      if (!tree.contains(id) && tree.contains(stat.parent)) {
        tree.insert(id);
        grew = true;
      }
    }
  }
  for (const int id : tree) {
    if (const auto found = processes.find(id); found != processes.end()) {
      ticks += found->second.ticks;
    }
  }
  return ticks;
}

// True when `pid`'s tree used no processor time for `quiet` seconds before `seconds` passed.
// Reads /proc every 50 ms, not at every turn of the loop: the reading costs time of its own.
inline bool waitUntilProcessTreeRests(int pid, double quiet = 0.5, double seconds = 20) {
  unsigned long long ticks = processTreeTicks(pid);
  gint64 nextRead = g_get_monotonic_time();
  return runUntilSteady(
      [&] {
        if (g_get_monotonic_time() >= nextRead) {
          ticks = processTreeTicks(pid);
          nextRead = g_get_monotonic_time() + 50000;
        }
        return ticks;
      },
      quiet, seconds);
}

}  // namespace brindlet::testing
