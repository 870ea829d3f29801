#pragma once

// The real application binary as a person runs it (outside testing mode, on the benchmark's
// display and session bus, with scratch data, config and cache folders), watched only from
// outside: how long its main loop takes to answer a D-Bus call (GApplication answers
// org.gtk.Actions on the main loop), the note files its session folder holds, and its
// resident memory (the peak reset through /proc/<pid>/clear_refs, which needs root or the
// same user).

#include <gio/gio.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProcFiles.h"

namespace brindlet::bench {

inline constexpr const char* kApplicationBusName = "app.brindlet.Brindlet";
inline constexpr const char* kApplicationObjectPath = "/app/brindlet/Brindlet";

// A session bus connection of its own, for one thread.
class BusConnection {
 public:
  BusConnection() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address != nullptr) {
      connection_ = g_dbus_connection_new_for_address_sync(
          address,
          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      g_free(address);
    }
  }
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;
  ~BusConnection() {
    if (connection_ != nullptr) {
      g_object_unref(connection_);
    }
  }

  // One call the application's main loop answers; whether it answered within `seconds`.
  bool ping(double seconds) {
    if (connection_ == nullptr) {
      return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kApplicationBusName, kApplicationObjectPath, "org.gtk.Actions", "List",
        nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        static_cast<int>(seconds * 1000), nullptr, nullptr);
    if (reply == nullptr) {
      return false;
    }
    g_variant_unref(reply);
    return true;
  }

 private:
  GDBusConnection* connection_ = nullptr;
};

// Pings the main loop on a thread of its own while it exists: back to back, or one call every
// `interval`.
class MainLoopPinger {
 public:
  explicit MainLoopPinger(std::chrono::milliseconds interval = {})
      : interval_(interval), thread_([this] { run(); }) {}
  MainLoopPinger(const MainLoopPinger&) = delete;
  MainLoopPinger& operator=(const MainLoopPinger&) = delete;
  ~MainLoopPinger() { stop(); }

  void stop() {
    running_ = false;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  // Milliseconds each answer took; a call that got no answer within a minute counts as one.
  const std::vector<double>& answers() const { return answers_; }
  double longestMs() const {
    return answers_.empty() ? -1 : *std::max_element(answers_.begin(), answers_.end());
  }

 private:
  void run() {
    BusConnection bus;
    while (running_) {
      const auto sent = std::chrono::steady_clock::now();
      bus.ping(60);
      answers_.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
              .count());
      std::this_thread::sleep_until(sent + interval_);
    }
  }

  std::atomic<bool> running_{true};
  std::vector<double> answers_;
  std::chrono::milliseconds interval_;
  std::thread thread_;
};

// The binary, started in a scratch home; SIGTERM (its own shut-down) when the object goes.
class RunningBinary {
 public:
  RunningBinary(const std::string& binary, const std::filesystem::path& home) : home_(home) {
    for (const char* folder : {"data", "config", "cache"}) {
      std::filesystem::create_directories(home / folder);
    }
    gchar** environment = g_get_environ();
    environment = g_environ_setenv(environment, "XDG_DATA_HOME", (home / "data").c_str(), TRUE);
    environment = g_environ_setenv(environment, "XDG_CONFIG_HOME", (home / "config").c_str(), TRUE);
    environment = g_environ_setenv(environment, "XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
    const char* argv[] = {binary.c_str(), nullptr};
    g_spawn_async(nullptr, const_cast<char**>(argv), environment,
                  GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                  nullptr, &pid_, nullptr);
    g_strfreev(environment);
  }
  RunningBinary(const RunningBinary&) = delete;
  RunningBinary& operator=(const RunningBinary&) = delete;
  // Its shut-down first; its WebKit processes are given time to follow, then ended by pid.
  ~RunningBinary() {
    if (pid_ <= 0) {
      return;
    }
    const auto tree = processTree(pid_);
    std::vector<std::string> names;
    for (pid_t process : tree) {
      names.push_back(commandName(process));
    }
    kill(pid_, SIGTERM);
    if (!waitForExit(10)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (std::size_t i = 1; i < tree.size(); ++i) {
      for (int tries = 0; tries < 250 && commandName(tree[i]) == names[i]; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (commandName(tree[i]) == names[i]) {
        kill(tree[i], SIGKILL);
      }
    }
  }

  pid_t pid() const { return pid_; }

  bool waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    do {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // Its main loop answers on the bus and its session folder exists; then `settle` seconds more,
  // so that the start-up's own work is over.
  bool waitUntilRunning(double seconds, double settle) {
    BusConnection bus;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      if (sessionFolder() && bus.ping(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(settle * 1000)));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::optional<std::filesystem::path> sessionFolder() const {
    std::error_code error;
    const auto sessions = home_ / "data" / "Brindlet" / "Sessions";
    for (const auto& entry : std::filesystem::directory_iterator(sessions, error)) {
      if (entry.is_directory()) {
        return entry.path();
      }
    }
    return std::nullopt;
  }

  // The note files in the session folder (names not starting with "."), oldest rename first.
  std::vector<std::filesystem::path> notes() const {
    std::vector<std::pair<std::int64_t, std::filesystem::path>> found;
    if (const auto folder = sessionFolder()) {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
        const auto name = entry.path().filename().string();
        struct stat status {};
        if (name.starts_with(".") || !entry.is_regular_file() ||
            stat(entry.path().c_str(), &status) != 0) {
          continue;
        }
        found.emplace_back(
            std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec,
            entry.path());
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (auto& [changed, path] : found) {
      paths.push_back(std::move(path));
    }
    return paths;
  }

  // The peak resident set starts again from the present one.
  bool resetPeakMemory() const {
    std::ofstream out("/proc/" + std::to_string(pid_) + "/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
  }
  // VmRSS or VmHWM (the peak since the last reset), in MiB.
  double memoryMiB(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(field)) {
        return std::stod(line.substr(field.size())) / 1024;
      }
    }
    return -1;
  }

 private:
  std::filesystem::path home_;
  GPid pid_ = -1;
};

}  // namespace brindlet::bench
