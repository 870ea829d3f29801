#include "SingleThreadedRecognition.h"

#include <unistd.h>

#include <cstdlib>

namespace brindlet {

void ensureSingleThreadedRecognition(int argc, char** argv) {
  if (argc < 1 || std::getenv("OMP_THREAD_LIMIT") != nullptr) {
    return;
  }
  setenv("OMP_THREAD_LIMIT", "1", 1);
  execv("/proc/self/exe", argv);
  // Still here: run on with the runtime's default thread count.
}

}  // namespace brindlet
