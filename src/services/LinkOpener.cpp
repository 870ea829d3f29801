/*
 * Passes a link through the allow-list, then a one-second gate, and hands what remains to a
 * replaceable launch function.
 */
#include "LinkOpener.h"

#include <chrono>

#include "Browser.h"
#include "UpdateChecker.h"

namespace brindlet {
namespace {

constexpr double kLaunchInterval = 1.0;

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LinkOpener::LinkOpener() : browser_(std::make_unique<BrowserLauncher>()), clock_(monotonicSeconds) {
  // The raw pointer stays valid because browser_ belongs to this same object, which cannot be
  // copied.
  launch_ = [browser = browser_.get()](const std::string& link) { browser->open(link); };
}

LinkOpener::LinkOpener(Launch launch, Clock clock)
    : launch_(std::move(launch)), clock_(std::move(clock)) {}

LinkOpener::~LinkOpener() = default;

bool LinkOpener::open(std::string_view text) {
  const auto link = UpdateChecker::isAllowedExternalURL(text);
  if (!link) {
    return false;
  }
  const double now = clock_();
  // After a launch at 10.0, a call at 10.9 is refused and one at 11.0 passes.
  if (lastLaunch_ && now - *lastLaunch_ < kLaunchInterval) {
    return false;
  }
  // Set before launching, so a launch that throws still uses up its second.
  lastLaunch_ = now;
  launch_(*link);
  return true;
}

}  // namespace brindlet
