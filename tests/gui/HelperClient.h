/*
 * Starts a helper process with its standard output on a pipe and turns that output into complete
 * lines for a test to read. Nothing is read in the background: a call to lines() or waitForLine()
 * drains the pipe into pending_, and finished lines move from there into lines_. The destructor
 * ends the child and waits for it before closing the pipe.
 */
#pragma once

// A second X client for transfer tests: a helper process whose output lines we wait for, and
// the test display's pointer (XTestPointer.h).

#include <glib-unix.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "XTestPointer.h"

namespace brindlet::testing {

class HelperClient {
 public:
  explicit HelperClient(std::vector<std::string> argv) {
    std::vector<char*> raw;
    for (auto& word : argv) {
      raw.push_back(word.data());
    }
    raw.push_back(nullptr);
    GError* error = nullptr;
    // The child is left unreaped so that pid_ stays valid for the kill and waitpid in the
    // destructor.
    if (!g_spawn_async_with_pipes(nullptr, raw.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid_, nullptr, &out_, nullptr, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    // drain() runs inside the main loop, so an empty pipe has to end its read at once instead of
    // blocking.
    g_unix_set_fd_nonblocking(out_, TRUE, nullptr);
  }
  HelperClient(const HelperClient&) = delete;
  HelperClient& operator=(const HelperClient&) = delete;
  ~HelperClient() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      g_spawn_close_pid(pid_);
    }
    if (out_ >= 0) {
      close(out_);
    }
  }

  // Every line printed so far.
  const std::vector<std::string>& lines() {
    drain();
    return lines_;
  }

  // Waits for a line starting with `prefix`, running our main loop meanwhile.
  std::string waitForLine(const std::string& prefix, double seconds = 10) {
    std::string found;
    runUntil(
        [&] {
          drain();
          // seen_ outlives the call: lines passed over here are not offered to a later wait,
          // though lines() still returns them.
          for (; seen_ < lines_.size(); ++seen_) {
            if (lines_[seen_].rfind(prefix, 0) == 0) {
              found = lines_[seen_++];
              return true;
            }
          }
          return false;
        },
        seconds);
    return found;
  }

 private:
  void drain() {
    char buffer[4096];
    ssize_t got = 0;
    while (out_ >= 0 && (got = read(out_, buffer, sizeof buffer)) > 0) {
      pending_.append(buffer, std::size_t(got));
    }
    std::size_t end = 0;
    while ((end = pending_.find('\n')) != std::string::npos) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
  }

  GPid pid_ = 0;
  int out_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  std::size_t seen_ = 0;
};

}  // namespace brindlet::testing
