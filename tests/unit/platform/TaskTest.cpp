// Main-thread coroutines driven by a plain GLib main loop (no display).

#include <glib.h>
#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MainLoopRun.h"
#include "MainQueue.h"
#include "Task.h"

namespace brindlet {
namespace {

using testing::runUntil;
using testing::spin;

// Counts live instances, to see that a destroyed frame released what it held.
struct Tracked {
  // The parameter hides the member of the same name, but both refer to the caller's int, so the
  // count changes there.
  explicit Tracked(int& live) : live(live) { ++live; }
  ~Tracked() { --live; }
  int& live;
};

// How a launched task ended. The recorder captures this, so an Outcome must stay where it is until
// the completion has run; error stays null when the task ended without an exception.
struct Outcome {
  bool finished = false;
  std::exception_ptr error;
  std::function<void(std::exception_ptr)> recorder() {
    return [this](std::exception_ptr e) {
      finished = true;
      error = e;
    };
  }
};

// The error must not be null, as std::rethrow_exception requires; anything not derived from
// std::exception passes on to the caller.
std::string messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The frame keeps only a reference to log, so the vector must outlive the task, across the sleep
// as well.
Task<int> addAfterSleep(std::vector<std::string>& log, int a, int b) {
  log.push_back("inner starts");
  co_await sleepFor(0.02);
  log.push_back("inner resumes");
  co_return a + b;
}

Task<> outer(std::vector<std::string>& log) {
  log.push_back("outer starts");
  // The first await gives 2 + 3 = 5; the second gives 5 + 1 = 6, which is added to the 5 for the
  // final 11.
  int sum = co_await addAfterSleep(log, 2, 3);
  log.push_back("outer got " + std::to_string(sum));
  sum += co_await addAfterSleep(log, sum, 1);
  log.push_back("outer got " + std::to_string(sum));
}

TEST(TaskTest, RunsLazilyThenUpToTheFirstSuspensionThenFromTheMainLoopInOrder) {
  std::vector<std::string> log;
  Task<> task = outer(log);
  EXPECT_TRUE(log.empty()) << "a task starts only when launched or awaited";

  Outcome outcome;
  launch(std::move(task), outcome.recorder());
  log.push_back("launch returned");
  EXPECT_FALSE(outcome.finished);

  ASSERT_TRUE(runUntil([&] { return outcome.finished; }, 2));
  EXPECT_EQ(outcome.error, nullptr);
  // "launch returned" stands between "inner starts" and "inner resumes" because launch runs both
  // bodies up to the first sleep and then comes back; the rest needs the main loop.
  EXPECT_EQ(log, (std::vector<std::string>{"outer starts", "inner starts", "launch returned",
                                           "inner resumes", "outer got 5", "inner starts",
                                           "inner resumes", "outer got 11"}));
}

Task<int> failAfterSleep() {
  co_await sleepFor(0.01);
  throw std::runtime_error("deep failure");
  co_return 0;
}

Task<int> passThrough(bool& afterAwait) {
  int value = co_await failAfterSleep();
  afterAwait = true;
  co_return value;
}

TEST(TaskTest, ExceptionsTravelThroughNestedAwaits) {
  // Caught by an awaiting task two levels up.
  bool afterAwait = false;
  std::string caught;
  Outcome handled;
  // The lambda is a temporary that is gone once this statement ends, while its coroutine still
  // sleeps. What the body needs is therefore passed as parameters, which live in the frame, and
  // not captured, which would leave it reading a destroyed closure.
  launch(
      [](bool& after, std::string& caught) -> Task<> {
        try {
          co_await passThrough(after);
        } catch (const std::runtime_error& e) {
          caught = e.what();
        }
      }(afterAwait, caught),
      handled.recorder());
  ASSERT_TRUE(runUntil([&] { return handled.finished; }, 2));
  EXPECT_EQ(handled.error, nullptr);
  EXPECT_EQ(caught, "deep failure");
  EXPECT_FALSE(afterAwait) << "the failing await ends the middle task at that point";

  // Not caught: the launch's completion gets it.
  Outcome unhandled;
  launch([](bool& after) -> Task<> { co_await passThrough(after); }(afterAwait),
         unhandled.recorder());
  ASSERT_TRUE(runUntil([&] { return unhandled.finished; }, 2));
  ASSERT_NE(unhandled.error, nullptr);
  EXPECT_EQ(messageOf(unhandled.error), "deep failure");

  // Thrown before the first suspension: still reported through the completion.
  Outcome early;
  launch(
      []() -> Task<> {
        throw std::logic_error("at once");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the lambda call itself, before launch is entered.
        co_return;
      }(),
      early.recorder());
  // No main loop has run since the launch, so the completion was called from within launch.
  EXPECT_TRUE(early.finished);
  EXPECT_EQ(messageOf(early.error), "at once");
}

TEST(TaskTest, SleepResumesOnTheMainLoopThreadAfterItsTime) {
  const auto mainThread = std::this_thread::get_id();
  std::thread::id resumedOn;
  double started = MainQueue::now();
  double resumedAt = 0;
  Outcome outcome;
  launch(
      [](std::thread::id& on, double& at) -> Task<> {
        co_await sleepFor(0.1);
        on = std::this_thread::get_id();
        at = MainQueue::now();
      }(resumedOn, resumedAt),
      outcome.recorder());

  // Blocks this thread for 150 ms, past the 100 ms sleep, without turning the main loop.
  g_usleep(150000);
  EXPECT_FALSE(outcome.finished) << "only the main loop resumes a sleeping task";
  ASSERT_TRUE(runUntil([&] { return outcome.finished; }, 2));
  EXPECT_EQ(resumedOn, mainThread);
  EXPECT_GE(resumedAt - started, 0.099);
}

// An eagerly started coroutine owned by the test: destroying it destroys the frames it awaits.
struct Driver {
  struct promise_type {
    Driver get_return_object() {
      return Driver{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    // Staying suspended at the end keeps the frame alive for the destructor to destroy. If the
    // frame freed itself on finishing, the handle would dangle and be destroyed a second time.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // An exception out of the driven task ends the whole test program, so drive is for tasks that
    // do not throw.
    void unhandled_exception() { std::terminate(); }
  };
  explicit Driver(std::coroutine_handle<promise_type> h) : handle(h) {}
  // Leaves the other handle null, so that just one Driver destroys the frame.
  Driver(Driver&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  ~Driver() {
    if (handle) {
      handle.destroy();
    }
  }
  std::coroutine_handle<promise_type> handle;
};

// The task is taken by value and so lives in this coroutine's frame: destroying the Driver
// destroys the task along with it.
template <typename T>
Driver drive(Task<T> task) {
  co_await std::move(task);
}

Task<int> sleepingChild(int& live, bool& resumed) {
  Tracked held(live);
  co_await sleepFor(0.02);
  resumed = true;
  co_return 1;
}

Task<int> sleepingParent(int& live, bool& resumed) {
  Tracked held(live);
  co_return co_await sleepingChild(live, resumed);
}

// Hands its completion out through pending, so the test can call it whenever it likes, even after
// the frame is gone.
Task<int> awaitCallback(int& live, CallbackAwaitable<int>::Completion& pending) {
  Tracked held(live);
  co_return co_await CallbackAwaitable<int>(
      [&pending](CallbackAwaitable<int>::Completion done) { pending = std::move(done); });
}

TEST(TaskTest, DestroyingASuspendedTaskFreesItsFramesAndNothingResumesItLater) {
  // Suspended in a sleep two frames down: the pending timeout goes with the frames.
  int live = 0;
  bool resumed = false;
  auto sleeping = std::make_unique<Driver>(drive(sleepingParent(live, resumed)));
  // One Tracked in the parent and one in the child: both bodies ran up to the sleep without the
  // main loop.
  EXPECT_EQ(live, 2);
  sleeping.reset();
  EXPECT_EQ(live, 0);
  // Four times the child's 20 ms sleep, so a timeout left behind would have fired by now.
  spin(0.08);
  EXPECT_FALSE(resumed);

  // Suspended on a callback: a completion that comes after the frame is gone does nothing.
  CallbackAwaitable<int>::Completion late;
  auto waiting = std::make_unique<Driver>(drive(awaitCallback(live, late)));
  // The starter has already run inside drive, which is why the completion is there without a turn
  // of the main loop.
  ASSERT_TRUE(late);
  EXPECT_EQ(live, 1);
  waiting.reset();
  EXPECT_EQ(live, 0);
  late(7);
  EXPECT_EQ(live, 0);

  // Never started: nothing of the body ran, nothing is left.
  { Task<int> unstarted = sleepingParent(live, resumed); }
  EXPECT_EQ(live, 0);
}

TEST(TaskTest, CallbackAwaitableDeliversOnceWhetherCompletedAtOnceOrLater) {
  struct Case {
    const char* name;
    std::function<void(std::function<void(std::string)>)> starter;
    std::string expected;
  };
  // Declared outside the loop because the second starter captures it by reference.
  std::vector<ScheduledWork> work;
  const Case cases[] = {
      {"completed inside the starter",
       [](auto done) {
         done("at once");
         // The first call settles the result; this one must neither replace it nor resume the task
         // again.
         done("ignored");
       },
       "at once"},
      {"completed from the main loop",
       [&work](auto done) {
         work.push_back(MainQueue::async([done] { done("later"); }));
         work.push_back(MainQueue::asyncAfter(0.01, [done] { done("ignored"); }));
       },
       "later"},
  };
  for (const Case& c : cases) {
    std::string got;
    Outcome outcome;
    launch(
        [](std::string& got, const Case& c) -> Task<> {
          got = co_await CallbackAwaitable<std::string>(c.starter);
        }(got, c),
        outcome.recorder());
    ASSERT_TRUE(runUntil([&] { return outcome.finished; }, 2)) << c.name;
    // Gives the second completion, due after 10 ms, time to arrive before the result is compared,
    // although the task has already finished.
    spin(0.03);
    EXPECT_EQ(outcome.error, nullptr) << c.name;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(TaskTest, CallbackFailuresAndThrowingStartersReachTheAwaitingTask) {
  std::vector<std::string> caught;
  Outcome outcome;
  launch(
      [](std::vector<std::string>& caught) -> Task<> {
        try {
          // The starter throws before it could complete anything, and the exception comes out of
          // the co_await itself.
          co_await CallbackAwaitable<void>([](auto) { throw std::runtime_error("no start"); });
        } catch (const std::runtime_error& e) {
          caught.push_back(e.what());
        }
        try {
          co_await CallbackAwaitable<void>([](auto done) { done(); });
          caught.push_back("void completed");
          // A starter that owns what it needs, as a named awaitable (the documented form).
          std::string owned = "owned text";
          CallbackAwaitable<std::string> echo(
              [owned](std::function<void(std::string)> done) { done(owned); });
          caught.push_back(co_await echo);
          // A Failable carries either a value or an exception. Here it holds the exception, so
          // valueOrThrow throws, the push of v below is skipped and "failed" is logged by the
          // handler.
          int v = valueOrThrow(co_await CallbackAwaitable<Failable<int>>(
              [](auto done) { done(std::make_exception_ptr(std::runtime_error("failed"))); }));
          caught.push_back(std::to_string(v));
        } catch (const std::runtime_error& e) {
          caught.push_back(e.what());
        }
      }(caught),
      outcome.recorder());
  ASSERT_TRUE(runUntil([&] { return outcome.finished; }, 2));
  EXPECT_EQ(caught,
            (std::vector<std::string>{"no start", "void completed", "owned text", "failed"}));
}

}  // namespace
}  // namespace brindlet
