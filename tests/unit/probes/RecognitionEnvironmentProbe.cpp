// Starts like the application does and prints what the process was started with: the
// OMP_THREAD_LIMIT of its initial environment (as the OpenMP runtime reads it when it loads) and
// its arguments, one per line.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "SingleThreadedRecognition.h"

int main(int argc, char** argv) {
  brindlet::ensureSingleThreadedRecognition(argc, argv);
  std::ifstream in("/proc/self/environ", std::ios::binary);
  const std::string environ((std::istreambuf_iterator<char>(in)), {});
  std::string limit = "unset";
  const std::string key = "OMP_THREAD_LIMIT=";
  for (std::size_t start = 0; start < environ.size();) {
    const auto end = environ.find('\0', start);
    const auto entry = environ.substr(start, end - start);
    if (entry.starts_with(key)) {
      limit = entry.substr(key.size());
    }
    start = end == std::string::npos ? environ.size() : end + 1;
  }
  std::printf("%s\n", limit.c_str());
  for (int i = 1; i < argc; ++i) {
    std::printf("%s\n", argv[i]);
  }
  return 0;
}
