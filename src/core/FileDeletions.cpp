/*
 * Runs a queue on one worker thread: callers append under the mutex, the worker takes from the
 * front, and one condition variable announces new files, stopping and finished deletions.
 */
#include "FileDeletions.h"

#include <unistd.h>

namespace brindlet {

// worker_ is the last member declared, so the mutex, queue and flags exist before run() uses them.
FileDeletions::FileDeletions() : worker_([this] { run(); }) {}

FileDeletions::~FileDeletions() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void FileDeletions::deleteLater(std::filesystem::path file) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(file));
  }
  changed_.notify_all();
}

void FileDeletions::finish() {
  std::unique_lock lock(mutex_);
  // The worker removes a file from the queue before unlinking it, so an empty queue alone does not
  // mean it is done.
  changed_.wait(lock, [this] { return waiting_.empty() && !deleting_; });
}

void FileDeletions::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) {
      return;  // stopping, with nothing left
    }
    const std::filesystem::path file = std::move(waiting_.front());
    waiting_.pop_front();
    deleting_ = true;
    // Unlinked without the lock, so deleteLater() need not wait for the file system.
    lock.unlock();
    ::unlink(file.c_str());
    lock.lock();
    deleting_ = false;
    changed_.notify_all();
  }
}

}  // namespace brindlet
