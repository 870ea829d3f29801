#pragma once

// The real application binary, launched by a test as a person starts it, with its own data,
// config and temporary folders under `home`. Ended when the holder goes, if still running.

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"

#ifdef BRINDLET_APP_BINARY

namespace brindlet::testing {

// One launched copy of the application with its own XDG folders and TMPDIR under `home`.
class AppProcess {
 public:
  AppProcess(const std::filesystem::path& home, const std::vector<std::string>& arguments)
      : home_(home) {
    for (const char* folder : {"data", "config", "tmp"}) {
      std::filesystem::create_directories(home / folder);
    }
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", (home / "data").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_CONFIG_HOME", (home / "config").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "TMPDIR", (home / "tmp").c_str(), TRUE);
    g_subprocess_launcher_set_stderr_file_path(launcher, (home / "stderr.txt").c_str());
    std::vector<const char*> argv{BRINDLET_APP_BINARY};
    for (const auto& argument : arguments) {
      argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (error != nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    // Reaps the process as soon as it ends, so exited() is current.
    g_subprocess_wait_async(process_, nullptr, nullptr, nullptr);
  }
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;
  ~AppProcess() {
    if (process_ != nullptr) {
      if (!exited()) {
        g_subprocess_force_exit(process_);
        waitForExit(5);
      }
      g_object_unref(process_);
    }
  }

  void signal(int number) { g_subprocess_send_signal(process_, number); }
  // 0 once it has ended.
  int pid() const {
    const char* identifier = process_ ? g_subprocess_get_identifier(process_) : nullptr;
    return identifier ? std::stoi(identifier) : 0;
  }

  // True when the process ended within `seconds`.
  bool waitForExit(double seconds) {
    return runUntil([this] { return exited(); }, seconds);
  }
  bool exited() const {
    return process_ != nullptr && g_subprocess_get_identifier(process_) == nullptr;
  }
  int exitStatus() const {
    return g_subprocess_get_if_exited(process_) ? g_subprocess_get_exit_status(process_) : -1;
  }

  std::string standardError() const {
    std::ifstream in(home_ / "stderr.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path tmp() const { return home_ / "tmp"; }
  std::filesystem::path data() const { return home_ / "data"; }

 private:
  std::filesystem::path home_;
  GSubprocess* process_ = nullptr;
};

}  // namespace brindlet::testing

#endif  // BRINDLET_APP_BINARY
