#pragma once

// A serial queue: one worker thread running jobs one at a time in the order they were
// submitted. Results go back to the main thread with postToMainThread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace brindlet {

class SerialQueue {
 public:
  // The label names the thread (as far as the system allows, 15 characters).
  explicit SerialQueue(std::string label);
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;
  // Drops the jobs that have not started and waits for the running one.
  ~SerialQueue();

  void async(std::function<void()> job);
  const std::string& label() const { return label_; }

 private:
  void run();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

// Runs fn on the main thread (the default GLib main context) on one of its next turns, from any
// thread; never runs it in the calling thread.
void postToMainThread(std::function<void()> fn);

}  // namespace brindlet
