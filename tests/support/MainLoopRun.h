#pragma once

// Turns the default GLib main context (the application's main thread) until a condition holds
// or a time limit passes.

#include <glib.h>

#include <functional>
#include <utility>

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

// True when `value` kept one value for `quiet` seconds before `seconds` passed: for what moves
// for a while and then rests (an animation) and says nothing when it is done.
template <typename Read>
bool runUntilSteady(const Read& value, double quiet, double seconds = 10) {
  auto last = value();
  gint64 since = g_get_monotonic_time();
  return runUntil(
      [&] {
        auto now = value();
        if (now != last) {
          last = std::move(now);
          since = g_get_monotonic_time();
        }
        return g_get_monotonic_time() - since >= static_cast<gint64>(quiet * 1e6);
      },
      seconds);
}

// Runs the main context for a while, whatever happens.
inline void spin(double seconds) {
  runUntil([] { return false; }, seconds);
}

}  // namespace brindlet::testing
