/*
 * Spawns a program with its standard output discarded, then kills it and waits for its end on
 * destruction.
 */
#pragma once

// Another program started by a test, ended when the holder goes.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLibHolders.h"
#include "GObjectPtr.h"

namespace brindlet::testing {

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<const char*> argv) {
    // GLib reads the arguments up to a null entry.
    argv.push_back(nullptr);
    GErrorOut error;
    process_ = GObjectPtr<GSubprocess>::adopt(
        g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_SILENCE, error.out()));
    EXPECT_TRUE(process_) << (error ? error->message : "");
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (process_) {
      g_subprocess_force_exit(process_.get());
      // The kill only sends a signal; waiting ensures the program is gone before the destructor
      // returns.
      g_subprocess_wait(process_.get(), nullptr, nullptr);
    }
  }
  int pid() const {
    // GLib gives null once the process has ended, so -1 means a failed start or an exit.
    const char* id = process_ ? g_subprocess_get_identifier(process_.get()) : nullptr;
    return id ? std::stoi(id) : -1;
  }

 private:
  GObjectPtr<GSubprocess> process_;
};

}  // namespace brindlet::testing
