#include "SerialQueue.h"

#include <glib.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace brindlet {

struct SerialQueue::State {
  std::string label;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::atomic<bool> shuttingDown = false;
  std::thread worker;
  // Read and written on the main thread only: deliveries check it before running.
  bool alive = true;
};

namespace {

struct Delivery {
  std::shared_ptr<void> keepAlive;
  const bool* alive;
  std::function<void()> fn;
};

gboolean deliver(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  if (*delivery->alive) {
    auto fn = std::move(delivery->fn);
    fn();
  }
  return G_SOURCE_REMOVE;
}

void freeDelivery(gpointer data) {
  delete static_cast<Delivery*>(data);
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>()) {
  state_->label = std::move(label);
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->jobs.clear();
  }
  state_->shuttingDown = true;
  state_->wake.notify_all();
  if (state_->worker.joinable()) {
    state_->worker.join();
  }
  state_->alive = false;
}

const std::string& SerialQueue::label() const {
  return state_->label;
}

void SerialQueue::async(std::function<void()> work) {
  std::lock_guard lock(state_->mutex);
  state_->jobs.push_back(std::move(work));
  if (!state_->worker.joinable()) {
    state_->worker = std::thread([state = state_.get()] { runWorker(*state); });
  }
  state_->wake.notify_one();
}

void SerialQueue::postToMain(std::function<void()> fn) {
  // The worker's own thread-default context makes g_main_context_invoke queue the call on the
  // main context instead of running it here when the main loop happens to be idle.
  g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, deliver,
                             new Delivery{state_, &state_->alive, std::move(fn)}, freeDelivery);
}

bool SerialQueue::isShuttingDown() const {
  return state_->shuttingDown;
}

void SerialQueue::runWorker(State& state) {
  GMainContext* own = g_main_context_new();
  g_main_context_push_thread_default(own);
  // Thread names hold 15 bytes: drop the common "app." so the rest shows.
  auto name = state.label.starts_with("app.") ? state.label.substr(4) : state.label;
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(state.mutex);
      state.wake.wait(lock, [&] { return state.stopping || !state.jobs.empty(); });
      if (state.stopping) {
        break;
      }
      job = std::move(state.jobs.front());
      state.jobs.pop_front();
    }
    job();
  }
  g_main_context_pop_thread_default(own);
  g_main_context_unref(own);
}

}  // namespace brindlet
