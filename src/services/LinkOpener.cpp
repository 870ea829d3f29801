#include "LinkOpener.h"

#include <chrono>

#include "Browser.h"
#include "UpdateChecker.h"

namespace brindlet {
namespace {

constexpr double kRepeatInterval = 1.0;

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LinkOpener::LinkOpener() : browser_(std::make_unique<BrowserLauncher>()), clock_(monotonicSeconds) {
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
  std::erase_if(recent_,
                [now](const auto& entry) { return now - entry.second >= kRepeatInterval; });
  if (recent_.contains(*link)) {
    return false;
  }
  recent_[*link] = now;
  launch_(*link);
  return true;
}

}  // namespace brindlet
