#pragma once

namespace brindlet {

// The recognition engine's OpenMP runtime reads OMP_THREAD_LIMIT once, when the process loads
// it, and would otherwise start a thread per core for every recognition. Call first thing in
// main(): when the variable is not set, sets it to 1 and re-executes the running binary with the
// same arguments (returning only if that fails).
void ensureSingleThreadedRecognition(int argc, char** argv);

}  // namespace brindlet
