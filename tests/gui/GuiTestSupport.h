#pragma once

// Helpers for tests that drive the real main loop.

#include <glib.h>

#include <filesystem>
#include <string>

#include "MainLoopRun.h"

namespace brindlet::testing {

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
