#pragma once

// This process's resident memory as /proc reports it, for tests and benchmarks that bound what
// a piece of work costs. Linux only.

#include <fstream>
#include <string>

namespace brindlet::testing {

// A kilobyte field of /proc/self/status ("VmRSS:", "VmHWM:", ...); -1 when it is missing.
inline long procStatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::stol(line.substr(field.size()));
    }
  }
  return -1;
}

// The resident high-water mark since the last reset (VmHWM), in kilobytes.
inline long residentHighWaterKilobytes() {
  return procStatusKilobytes("VmHWM:");
}

// Starts a new high-water mark at the present resident size.
inline void resetResidentHighWater() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace brindlet::testing
