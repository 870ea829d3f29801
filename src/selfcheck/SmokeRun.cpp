/*
 * Turns an unmet expectation into an exception and a met one into a printed and stored pass line,
 * so the first failure ends the run. The panel and view are looked up on each call.
 */
#include "SmokeRun.h"

#include <cstdio>

#include "ShellDoor.h"
#include "SystemError.h"

namespace brindlet {

void failScenario(const std::string& message) {
  throw SystemError(kSmokeErrorDomain, 1, message);
}

void SmokeRun::check(bool condition, const std::string& message) {
  if (!condition) {
    failScenario(message);
  }
  append("PASS: " + message);
}

void SmokeRun::append(std::string passLine) {
  std::printf("%s\n", passLine.c_str());
  std::fflush(stdout);
  // Moved last, because the print above still reads the string.
  passes_.append(std::move(passLine));
}

NotePanel& SmokeRun::panel() {
  NotePanel* panel = app_.views().fanPanel();
  if (panel == nullptr) {
    failScenario("The note panel is missing");
  }
  return *panel;
}

WebView& SmokeRun::web() {
  WebView* web = app_.views().fanView();
  if (web == nullptr) {
    failScenario("The note view is missing");
  }
  return *web;
}

SessionStore& SmokeRun::store() {
  return app_.stores().notes();
}

}  // namespace brindlet
