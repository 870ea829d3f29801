#pragma once

// The application object: owns the main loop, single-instance handling and the start-up and
// shut-down hooks.

#include <functional>
#include <memory>
#include <string>

namespace brindlet {

inline constexpr const char* kApplicationID = "app.brindlet.Brindlet";

class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  // Called once in the primary instance when the loop starts; do all set-up here.
  void setOnFinishLaunching(std::function<void()> handler);
  // Called when the application is launched again while it runs.
  void setOnReopen(std::function<void()> handler);
  // Called once before the loop ends, whichever way the application quits (terminate(),
  // SIGINT, SIGTERM).
  void setOnWillTerminate(std::function<void()> handler);

  // An action the running copy performs when a later launch asks for it by name
  // ("brindlet --action <name>", as the desktop entry's actions do).
  void addAction(const std::string& name, std::function<void()> handler);
  // Whether the running application offers the action to later launches.
  bool hasAction(const std::string& name) const;

  // While held, later launches of this program (the desktop entry's actions, a reopen) reach this
  // copy although it runs as an instance of its own (testing mode): it owns the application's
  // name on the session bus. Destroying it gives the name up.
  class LaunchRouting {
   public:
    LaunchRouting(const LaunchRouting&) = delete;
    LaunchRouting& operator=(const LaunchRouting&) = delete;
    ~LaunchRouting();

   private:
    friend class Application;
    struct Bus;
    explicit LaunchRouting(std::unique_ptr<Bus> bus);
    std::unique_ptr<Bus> bus_;
  };
  // Null without a session bus, before the loop runs, or when another copy owns the name (its
  // launches must not be taken from it).
  std::unique_ptr<LaunchRouting> routeLaunchesHere();

  // Runs the main loop and returns the exit status. With `unique`, a second launch forwards
  // "reopen" to the running copy (or, with "--action <name>", that action) and returns without
  // calling onFinishLaunching. Uniqueness needs the session bus; without one the check is
  // skipped, and a launch with "--action" then starts normally.
  int run(int argc, char** argv, bool unique);
  // Runs the shut-down hook, then ends the main loop.
  void terminate();
  // True between onFinishLaunching and the end of the loop.
  bool isRunning() const;
  // True once the application was asked to end (terminate(), SIGINT, SIGTERM), also while a
  // long step of onFinishLaunching keeps the loop from handling the signal: such a step asks
  // between its items and returns early.
  bool terminationRequested();

  // The default icon of every window, from a PNG file. False when it cannot be loaded.
  static bool setIcon(const std::string& pngPath);
  // Whether every window has a default icon.
  static bool hasIcon();
  // A modal error message: blocks until the user dismisses it, or until SIGINT or SIGTERM
  // asks the application to end.
  void showAlert(const std::string& message);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
