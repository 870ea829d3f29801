#pragma once

// Platform-internal: hears SIGINT and SIGTERM on a GLib context of its own, which only
// requested() turns. A long step on the main thread (the start-up) can so ask between its items
// whether the application was asked to end while the main loop cannot run; the main loop's own
// signal sources hear the same request and act on it once the loop turns.

#include <memory>

namespace brindlet {

class TerminationWatch {
 public:
  TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;
  ~TerminationWatch();

  // True once either signal arrived since the watch was made.
  bool requested();

 private:
  struct Sources;
  std::unique_ptr<Sources> sources_;
};

}  // namespace brindlet
