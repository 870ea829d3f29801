#pragma once

// Evaluating a script in a web view and waiting for its answer on the main loop. Needs the
// platform library (WebView).

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "MainLoopRun.h"
#include "WebView.h"

namespace brindlet::testing {

struct ScriptAnswer {
  bool answered = false;
  // Nothing when the script threw or its value is no JSON (see `error`), or when it never
  // answered.
  std::optional<nlohmann::json> value;
  std::string error;
};

// Evaluates `script` in `view` and turns the main loop until it answers or `seconds` pass.
inline ScriptAnswer evaluateAndWait(WebView& view, const std::string& script, double seconds = 10) {
  // Shared with the callback, which may come after a wait that timed out.
  auto answer = std::make_shared<ScriptAnswer>();
  view.evaluateScript(script,
                      [answer](std::optional<nlohmann::json> value, const std::string& error) {
                        answer->value = std::move(value);
                        answer->error = error;
                        answer->answered = true;
                      });
  runUntil([&] { return answer->answered; }, seconds);
  return *answer;
}

}  // namespace brindlet::testing
