#pragma once

// Helpers for tests that drive the real main loop.

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace brindlet::testing {

// Iterates the default main context until `done` holds or `seconds` pass. Returns `done()`.
inline bool runUntil(const std::function<bool()>& done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Lets pending events and idle work run for a while.
inline void spin(double seconds) {
  runUntil([] { return false; }, seconds);
}

// The file URI of a path, with an optional query ("mode=tray").
inline std::string fileURI(const std::filesystem::path& path, const std::string& query = "") {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri != nullptr ? uri : "";
  g_free(uri);
  return query.empty() ? text : text + "?" + query;
}

// Runs a command line (e.g. xdotool) to completion; true when it exited with status 0.
inline bool runCommand(const std::string& commandLine) {
  int status = 0;
  if (!g_spawn_command_line_sync(commandLine.c_str(), nullptr, nullptr, &status, nullptr)) {
    return false;
  }
  return g_spawn_check_wait_status(status, nullptr);
}

}  // namespace brindlet::testing
