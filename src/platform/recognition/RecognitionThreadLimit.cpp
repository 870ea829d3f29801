/*
 * Caps OpenMP at one thread, yielding to a value already set.
 */
#include "RecognitionThreadLimit.h"

#include <cstdlib>

namespace brindlet {

void limitRecognitionThreads() {
  setenv("OMP_THREAD_LIMIT", "1", /*overwrite=*/0);
}

}  // namespace brindlet
