#pragma once

// What the stretches of the end-to-end scenario share: the application, the output folder and
// the pass list, the scenario's own check, and the parts of the application every stretch
// needs (a missing one ends the run).

#include <filesystem>
#include <string>

#include "PassList.h"

namespace brindlet {

class ShellDoor;
class NotePanel;
class SessionStore;
class StandInPointerDesktop;
class WebView;

constexpr const char* kSmokeErrorDomain = "Brindlet.Smoke";

// Throws SystemError "Brindlet.Smoke", code 1, with the message as its description.
[[noreturn]] void failScenario(const std::string& message);

class SmokeRun {
 public:
  SmokeRun(ShellDoor& app, StandInPointerDesktop& desktop, std::filesystem::path folder)
      : app_(app), desktop_(desktop), folder_(std::move(folder)) {}
  SmokeRun(const SmokeRun&) = delete;
  SmokeRun& operator=(const SmokeRun&) = delete;

  ShellDoor& app() { return app_; }
  // The desktop the application reads, with the pointer the scenario places.
  StandInPointerDesktop& desktop() { return desktop_; }
  const std::filesystem::path& folder() const { return folder_; }
  const PassList& passes() const { return passes_; }

  // Appends "PASS: " and the message when the condition holds, else ends the run with the
  // message. Each pass line is also printed, so a run that stops early shows how far it got.
  void check(bool condition, const std::string& message);
  // A pass line a focused check returned, in its place.
  void append(std::string passLine);

  NotePanel& panel();
  WebView& web();
  SessionStore& store();

 private:
  ShellDoor& app_;
  StandInPointerDesktop& desktop_;
  std::filesystem::path folder_;
  PassList passes_;
};

}  // namespace brindlet
