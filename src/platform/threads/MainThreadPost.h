#pragma once

// Work handed to the main thread from anywhere, with no handle to keep: the callee decides
// on arrival whether it still applies (hold your state weakly).

#include <functional>

namespace brindlet {

// Runs fn on the main thread (the default GLib main context) on one of its next turns; never
// in the calling thread, even when that is the main thread.
void postToMainThread(std::function<void()> fn);

}  // namespace brindlet
