#pragma once

#include <string>

#include "SerialQueue.h"

namespace brindlet {

// Hands outside links to the user's default browser on a worker of its own: finding the browser
// reads desktop entries and starting it takes a process of its own, milliseconds each that a
// burst of links would take from the main loop. The browser is found and started by GIO's own
// tool, never by a fork of this process (see Browser.cpp); GIO in this process only when the
// tool is missing. Links are handed on in order; a failure to launch is not reported (the link
// simply does not open).
class BrowserLauncher {
 public:
  BrowserLauncher();
  // Links not yet handed on are dropped; one being handed on is waited for.
  ~BrowserLauncher() = default;
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;

  void open(const std::string& uri);

 private:
  SerialQueue queue_;
};

}  // namespace brindlet
