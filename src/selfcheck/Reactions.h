#pragma once

// Waiting for what a step sets off elsewhere: a page's answer through the bridge, a copy, a window
// the window manager maps or restyles. A step sleeps the least time it allows, then tests for the
// reaction itself until it comes or a bound passes; the step's own check then judges the state,
// so a reaction that never comes still fails there, and a slow machine only makes the wait longer.

#include <functional>
#include <string>

#include "Task.h"

namespace brindlet {

class WebView;

// How long a reaction may take beyond the step's least wait, in seconds.
inline constexpr double kReactionBound = 5;
// How often a reaction is tested again while it has not come.
inline constexpr double kReactionPoll = 0.05;

// Sleeps `least` seconds, then tests `reacted` until it holds, for at most `bound` seconds more.
// Whether it held.
Task<bool> awaitReaction(double least, std::function<bool()> reacted,
                         double bound = kReactionBound);
// The same for a test that must ask a page: `reacted` starts one asynchronous test.
Task<bool> awaitPageReaction(double least, std::function<Task<bool>()> reacted,
                             double bound = kReactionBound);

// Whether the script's value in the page is the boolean true.
Task<bool> scriptIsTrue(WebView& view, std::string script);

}  // namespace brindlet
