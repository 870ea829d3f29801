#pragma once

// A note file swapped for a FIFO, and a probe that tells whether anything opened it to read and
// waited there. From `after` seconds on the probe tries, now and then until `until`, to open the
// FIFO for writing without blocking: that succeeds only while a reader holds it open, and frees
// that reader (it then reads the end of the file), so a test of a blocking reader ends instead
// of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace brindlet::testing {

class FifoReaderProbe {
 public:
  FifoReaderProbe(const std::filesystem::path& file, double after, double until) : fifo_(file) {
    std::filesystem::remove(file);
    made_ = ::mkfifo(file.c_str(), 0600) == 0;
    watcher_ = std::thread([this, after, until] { watch(after, until); });
  }
  ~FifoReaderProbe() {
    if (watcher_.joinable()) {
      watcher_.join();
    }
  }
  FifoReaderProbe(const FifoReaderProbe&) = delete;
  FifoReaderProbe& operator=(const FifoReaderProbe&) = delete;

  bool made() const { return made_; }
  // Whether a reader sat on the FIFO; waits for the probing to end.
  bool sawReader() {
    if (watcher_.joinable()) {
      watcher_.join();
    }
    return sawReader_;
  }

 private:
  void watch(double after, double until) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(after));
    while (std::chrono::duration<double>(Clock::now() - start).count() < until) {
      const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        sawReader_ = true;
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::filesystem::path fifo_;
  bool made_ = false;
  std::atomic<bool> sawReader_ = false;
  std::thread watcher_;
};

}  // namespace brindlet::testing
