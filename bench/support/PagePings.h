#pragma once

// A page's round trip, for benchmarks that watch a probe from outside: every `interval` a
// script call goes to the page (when the last one has been answered), and each answer prints
// "page <sent ns> <answered ns>" (CLOCK_MONOTONIC, the clock every process shares). The call
// travels behind whatever the native side sent the page before it, so a page still busy with
// a large message answers late.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "MainQueue.h"
#include "WebView.h"

namespace brindlet::bench {

inline std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class PagePings {
 public:
  // The view must outlive the pings.
  PagePings(WebView& view, double interval) {
    ticks_ = MainQueue::every(interval, [this, &view] {
      if (*waiting_) {
        return;
      }
      *waiting_ = true;
      const std::int64_t sent = monotonicNanoseconds();
      view.evaluateScript("0", [waiting = waiting_, sent](auto, const auto&) {
        *waiting = false;
        std::printf("page %lld %lld\n", static_cast<long long>(sent),
                    static_cast<long long>(monotonicNanoseconds()));
        std::fflush(stdout);
      });
    });
  }
  PagePings(const PagePings&) = delete;
  PagePings& operator=(const PagePings&) = delete;

 private:
  // Shared with the answer, which may come after the pings stopped.
  std::shared_ptr<bool> waiting_ = std::make_shared<bool>(false);
  ScheduledWork ticks_;
};

}  // namespace brindlet::bench
