#pragma once

// Turns the default GLib main context (the application's main thread) until a condition holds
// or a safety limit passes.

#include <glib.h>

#include <functional>

namespace brindlet::testing {

// True when `done` held before `limitSeconds` passed.
inline bool runMainLoopUntil(const std::function<bool()>& done, double limitSeconds = 60) {
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(limitSeconds * 1e6);
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) {
      return false;
    }
    // Wakes at least every 10 ms so the limit is noticed while nothing else happens.
    GSource* tick = g_timeout_source_new(10);
    g_source_set_callback(
        tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
  }
  return true;
}

// Runs the main context for a while, whatever happens.
inline void runMainLoopFor(double seconds) {
  runMainLoopUntil([] { return false; }, seconds);
}

}  // namespace brindlet::testing
