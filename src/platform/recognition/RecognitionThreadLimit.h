#pragma once

namespace brindlet {

// The recognition engine's OpenMP runtime reads OMP_THREAD_LIMIT once, when the recognition
// module is opened (on the first recognition), and would otherwise start a thread per core for
// every recognition. Sets the variable to 1 unless it is already set. Call first thing in
// main(), while the process has one thread: changing the environment is not safe once other
// threads may read it. Processes we start inherit it.
void limitRecognitionThreads();

}  // namespace brindlet
