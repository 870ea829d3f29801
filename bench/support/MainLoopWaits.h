#pragma once

// Waiting on the main loop, for benchmarks that drive a delegate or a web view in-process.

#include <glib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "MainQueue.h"
#include "WebView.h"

namespace brindlet::bench {

// Iterates the main loop until `done` holds or `seconds` pass; returns done().
template <typename Predicate>
bool waitFor(Predicate done, double seconds) {
  bool timedOut = false;
  auto deadline = MainQueue::asyncAfter(seconds, [&timedOut] { timedOut = true; });
  while (!done() && !timedOut) {
    g_main_context_iteration(nullptr, TRUE);
  }
  return done();
}

// Lets the main loop run for `seconds`.
inline void settle(double seconds) {
  waitFor([] { return false; }, seconds);
}

// A script's JSON value, or nothing after 10 s.
inline std::optional<nlohmann::json> evaluate(WebView& view, const std::string& script) {
  struct Answer {
    bool done = false;
    std::optional<nlohmann::json> value;
  };
  auto answer = std::make_shared<Answer>();
  view.evaluateScript(script, [answer](std::optional<nlohmann::json> value, const std::string&) {
    answer->value = std::move(value);
    answer->done = true;
  });
  waitFor([&] { return answer->done; }, 10);
  return answer->value;
}

}  // namespace brindlet::bench
