#pragma once

// Asynchronous work bound to the main thread, written as C++20 coroutines. Everything here runs
// on the GLib main context: a task runs until its first suspension, and is resumed later from the
// main loop (a timeout, or the completion of a callback-style operation delivered there). Nothing
// is locked; a task interleaves with the rest of the application only at its co_awaits.
//
//   Task<int> answer() { co_await sleepFor(0.1); co_return 42; }
//   Task<> body() { int n = co_await answer(); ... }
//   launch(body(), [](std::exception_ptr error) { ... });

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "MainQueue.h"

namespace brindlet {

template <typename T = void>
class Task;

namespace task_detail {

// What every promise shares: who to resume when the body ends, the error it ended with, and,
// for a launched task, what to tell instead.
class PromiseBase {
 public:
  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept {
      PromiseBase& promise = handle.promise();
      if (promise.continuation_) {
        return promise.continuation_;
      }
      if (promise.finished_) {
        // A launched task owns its own frame: free it before telling, so that the callback
        // may end the process or start another task without this one still around.
        auto finished = std::move(promise.finished_);
        std::exception_ptr error = promise.error_;
        handle.destroy();
        finished(error);
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  void setContinuation(std::coroutine_handle<> continuation) { continuation_ = continuation; }
  void setFinished(std::function<void(std::exception_ptr)> finished) {
    finished_ = std::move(finished);
  }
  void rethrowIfFailed() const {
    if (error_) {
      std::rethrow_exception(error_);
    }
  }

 private:
  std::coroutine_handle<> continuation_;
  std::function<void(std::exception_ptr)> finished_;
  std::exception_ptr error_;
};

template <typename T>
class Promise : public PromiseBase {
 public:
  Task<T> get_return_object() noexcept;
  template <typename U>
  void return_value(U&& value) {
    value_.emplace(std::forward<U>(value));
  }
  T takeResult() {
    rethrowIfFailed();
    return std::move(*value_);
  }

 private:
  std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void takeResult() const { rethrowIfFailed(); }
};

}  // namespace task_detail

// A lazily started coroutine that yields a T (or nothing). Move-only; it owns its frame, so
// destroying a suspended task destroys its frame and everything the frame holds (the tasks it is
// awaiting, pending sleeps, pending callback awaits), and nothing resumes it afterwards.
// co_await a task from another task to run it and get its value, or its exception rethrown.
template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = task_detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : handle_(handle) {}
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~Task() { reset(); }

  // True once the body has ended (with a value or an error).
  bool done() const { return handle_ && handle_.done(); }

  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle handle;
      bool await_ready() const noexcept { return !handle || handle.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle.promise().setContinuation(awaiting);
        return handle;
      }
      T await_resume() {
        if (!handle) {
          throw std::logic_error("Awaited an empty task");
        }
        return handle.promise().takeResult();
      }
    };
    return Awaiter{handle_};
  }

  // Gives up ownership of the frame (used by launch()).
  Handle release() { return std::exchange(handle_, nullptr); }

 private:
  void reset() {
    if (handle_) {
      std::exchange(handle_, nullptr).destroy();
    }
  }
  Handle handle_;
};

namespace task_detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace task_detail

// Resumes the awaiting task from the main loop after `seconds` (a GLib timeout; millisecond
// resolution, negative counts as zero). Destroying the suspended task cancels the timeout.
class SleepAwaitable {
 public:
  explicit SleepAwaitable(double seconds) : seconds_(seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    timeout_ = MainQueue::asyncAfter(seconds_, [awaiting] { awaiting.resume(); });
  }
  void await_resume() noexcept {}

 private:
  double seconds_;
  ScheduledWork timeout_;
};

inline SleepAwaitable sleepFor(double seconds) {
  return SleepAwaitable(seconds);
}

// Starts a task from ordinary code and lets it run on its own: it runs at once up to its first
// suspension, then from the main loop. When it ends, `finished` is called on the main thread with
// nullptr on success or the exception the task ended with (an empty `finished` drops it). A
// launched task that is still suspended when the process ends is not destroyed.
void launch(Task<void> task, std::function<void(std::exception_ptr)> finished);

// The result of a callback-style operation that can fail: its value or the error it failed with.
template <typename T>
using Failable = std::variant<T, std::exception_ptr>;

// The value of a Failable, or its error rethrown.
template <typename T>
T valueOrThrow(Failable<T>&& outcome) {
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
    std::rethrow_exception(*error);
  }
  return std::get<T>(std::move(outcome));
}

// Awaits an operation that reports through a completion callback (script evaluation, snapshots):
// the starter is called when the task suspends, with the completion to call once with the result
// (R may be void). co_await yields that result. The completion may be called from inside the
// starter (the task then goes on without suspending) or later on the main thread (the task is
// resumed there). Later calls are ignored, and so is a call after the awaiting task was destroyed.
// An exception thrown by the starter is rethrown in the awaiting task.
//
// Build it as a named variable, then co_await it: GCC 12 destroys a lambda temporary that has
// by-value captures twice when it is created inside the co_await expression.
//   CallbackAwaitable<Failable<Png>> shot([&view](auto done) { ... });
//   Png png = valueOrThrow(co_await shot);
template <typename R>
class CallbackAwaitable {
  using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

 public:
  using Completion =
      std::conditional_t<std::is_void_v<R>, std::function<void()>, std::function<void(Value)>>;
  using Starter = std::function<void(Completion)>;

  explicit CallbackAwaitable(Starter starter)
      : starter_(std::move(starter)), state_(std::make_shared<State>()) {}
  CallbackAwaitable(const CallbackAwaitable&) = delete;
  CallbackAwaitable& operator=(const CallbackAwaitable&) = delete;
  CallbackAwaitable(CallbackAwaitable&&) = default;
  ~CallbackAwaitable() {
    if (state_) {
      state_->abandoned = true;
    }
  }

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> awaiting) {
    state_->awaiting = awaiting;
    state_->starting = true;
    std::weak_ptr<State> weak = state_;
    auto deliver = [weak](Value value) {
      auto state = weak.lock();
      if (!state || state->abandoned || state->result) {
        return;
      }
      state->result.emplace(std::move(value));
      if (!state->starting) {
        state->awaiting.resume();
      }
    };
    struct StartingEnds {
      State& state;
      ~StartingEnds() { state.starting = false; }
    } startingEnds{*state_};
    if constexpr (std::is_void_v<R>) {
      starter_([deliver] { deliver(std::monostate{}); });
    } else {
      starter_([deliver](Value value) { deliver(std::move(value)); });
    }
    return !state_->result;  // already completed: go on without suspending
  }
  R await_resume() {
    if constexpr (!std::is_void_v<R>) {
      return std::move(*state_->result);
    }
  }

 private:
  struct State {
    std::coroutine_handle<> awaiting;
    std::optional<Value> result;
    bool starting = false;
    bool abandoned = false;
  };
  Starter starter_;
  std::shared_ptr<State> state_;
};

}  // namespace brindlet
