#pragma once

// A serial queue: one worker thread running jobs one at a time in the order they were queued,
// with results handed back to the main thread (the GLib main context).

#include <functional>
#include <memory>
#include <string>

namespace brindlet {

class SerialQueue {
 public:
  // The worker thread starts with the first job. Create and destroy the queue on the main
  // thread.
  explicit SerialQueue(std::string label);
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;
  // Drops the jobs that have not started, waits for the running one and drops every result
  // not yet delivered: no completion runs after the queue is gone.
  ~SerialQueue();

  const std::string& label() const;

  // Runs `work` on the worker thread.
  void async(std::function<void()> work);

  // Runs `work` on the worker thread, then `completion` with its result on the main thread.
  template <typename Result>
  void async(std::function<Result()> work, std::function<void(Result)> completion) {
    async([this, work = std::move(work), completion = std::move(completion)]() mutable {
      auto result = std::make_shared<Result>(work());
      postToMain([completion = std::move(completion), result]() mutable {
        completion(std::move(*result));
      });
    });
  }

  // From the worker thread: runs `fn` on the main thread on a later turn of the main loop,
  // unless the queue is destroyed first.
  void postToMain(std::function<void()> fn);

  // True on the worker thread from inside a job while the queue is being destroyed: long
  // jobs may check it to stop early.
  bool isShuttingDown() const;

 private:
  struct State;
  static void runWorker(State& state);
  std::shared_ptr<State> state_;
};

}  // namespace brindlet
