// Starts the way the application's entry point starts (the thread limit first, then other
// threads), then uses the recognition engine once. Prints, one per line: the OMP_THREAD_LIMIT of
// the environment the process was started with ("unset" without one), whether the engine's
// libraries were mapped before the first recognition, whether they are after it, and the
// OpenMP runtime's thread limit then.
// Usage: recognition_start_probe <module>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "RecognitionThreadLimit.h"
#include "TextRecognizer.h"

namespace {

std::string wholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string initialLimit() {
  const std::string environ = wholeFile("/proc/self/environ");
  const std::string key = "OMP_THREAD_LIMIT=";
  for (std::size_t start = 0; start < environ.size();) {
    const auto end = environ.find('\0', start);
    const auto entry = environ.substr(start, end - start);
    if (entry.starts_with(key)) {
      return entry.substr(key.size());
    }
    start = end == std::string::npos ? environ.size() : end + 1;
  }
  return "unset";
}

bool engineMapped() {
  const std::string maps = wholeFile("/proc/self/maps");
  return maps.find("libtesseract") != std::string::npos ||
         maps.find("libgomp") != std::string::npos;
}

int openMpThreadLimit() {
  void* runtime = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (runtime == nullptr) {
    return -1;
  }
  using Limit = int (*)();
  auto limit = reinterpret_cast<Limit>(dlsym(runtime, "omp_get_thread_limit"));
  const int value = limit != nullptr ? limit() : -1;
  dlclose(runtime);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  brindlet::limitRecognitionThreads();
  std::printf("%s\n", initialLimit().c_str());
  // By the first recognition the application runs many threads.
  std::thread other([] {});
  other.join();
  std::printf("%s\n", engineMapped() ? "mapped" : "not mapped");
  brindlet::TextRecognizer recognizer({"eng"}, argc > 1 ? argv[1] : "");
  try {
    recognizer.languagesInUse();
  } catch (const std::exception& error) {
    std::printf("%s\n", error.what());
    return 1;
  }
  std::printf("%s\n", engineMapped() ? "mapped" : "not mapped");
  std::printf("%d\n", openMpThreadLimit());
  return 0;
}
