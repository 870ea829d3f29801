#pragma once

// The probes' one line of output: "ready <ms since launch> <ms since process start>".
// Since launch: CLOCK_MONOTONIC now minus BRINDLET_BENCH_LAUNCH_NS, which launch_bench sets
// just before it spawns the probe (-1 without it). Since process start: CLOCK_BOOTTIME now
// minus the start time in /proc/self/stat (clock ticks since boot, so 10 ms steps).

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace brindlet::bench {

inline double secondsOf(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline double millisecondsSinceLaunch() {
  const char* launched = std::getenv("BRINDLET_BENCH_LAUNCH_NS");
  if (launched == nullptr) {
    return -1;
  }
  return (secondsOf(CLOCK_MONOTONIC) - std::strtod(launched, nullptr) / 1e9) * 1000;
}

inline double millisecondsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(text.substr(text.rfind(')') + 1));
  std::string field;
  // Field 22 is the start time; field 3 is the first after the command name.
  for (int index = 3; index <= 22 && rest >> field; ++index) {
  }
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return (secondsOf(CLOCK_BOOTTIME) - started) * 1000;
}

inline void printReady() {
  const double sinceLaunch = millisecondsSinceLaunch();
  const double sinceStart = millisecondsSinceProcessStart();
  std::printf("ready %.1f %.1f\n", sinceLaunch, sinceStart);
  std::fflush(stdout);
}

}  // namespace brindlet::bench
