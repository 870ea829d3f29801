#pragma once

// Turns the default GLib main context (the application's main thread) until a condition holds
// or a time limit passes.

#include <glib.h>

#include <functional>

namespace brindlet::testing {

// True when `done` held before `seconds` passed. Polls: one turn without waiting, then a
// millisecond's sleep, so a condition that changes outside the loop (another process, a file)
// is seen as soon as one that an event changes.
inline bool runUntil(const std::function<bool()>& done, double seconds = 10) {
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6);
  while (!done()) {
    if (g_get_monotonic_time() > deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Runs the main context for a while, whatever happens.
inline void spin(double seconds) {
  runUntil([] { return false; }, seconds);
}

}  // namespace brindlet::testing
