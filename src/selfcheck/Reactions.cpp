/*
 * Polls a condition from a coroutine, after a fixed least sleep, until it holds or a steady-clock
 * deadline passes. The condition is tested before the clock, so a reaction that arrives during the
 * last sleep still counts, and even a zero bound allows one test.
 */
#include "Reactions.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "Snapshots.h"

namespace brindlet {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

Task<bool> awaitReaction(double least, std::function<bool()> reacted, double bound) {
  co_await sleepFor(least);
  // Measured on the clock, not in polls: a loaded machine stretches every sleep.
  const auto deadline = deadlineAfter(bound);
  while (!reacted()) {
    if (Clock::now() >= deadline) {
      co_return false;
    }
    co_await sleepFor(kReactionPoll);
  }
  co_return true;
}

Task<bool> awaitPageReaction(double least, std::function<Task<bool>()> reacted, double bound) {
  co_await sleepFor(least);
  const auto deadline = deadlineAfter(bound);
  while (!(co_await reacted())) {
    if (Clock::now() >= deadline) {
      co_return false;
    }
    co_await sleepFor(kReactionPoll);
  }
  co_return true;
}

Task<bool> scriptIsTrue(WebView& view, std::string script) {
  const nlohmann::json value = co_await evaluateScript(view, std::move(script));
  // The type is tested first because get<bool> throws on null or other non-boolean values, which
  // count as false here.
  co_return value.is_boolean() && value.get<bool>();
}

}  // namespace brindlet
