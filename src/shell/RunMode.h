#pragma once

// What a testing run (a self-check, or a test's own delegate) does differently from a person's
// run, decided once from the command line before anything starts. Start-up reads it; each
// concern is handed only the part that differs for it, as a value of its own.

#include <optional>
#include <string>
#include <vector>

namespace brindlet {

// How start-up ends: watching the desktop (the clipboard intake, the pointer over the whole
// screen, the global shortcuts), or the seed notes, the fan revealed and the self-check started
// once its page is ready, under a watchdog.
enum class StartupEnd { watchDesktop, startSelfCheck };

struct RunMode {
  // A self-check switch anywhere on the command line makes a testing run, which keeps the
  // person's data, settings, clipboard, taskbar and network out of it.
  static RunMode fromArguments(const std::vector<std::string>& words);

  // A second launch is handed to the copy already running.
  bool singleInstance = true;
  // Sessions and preferences in a fresh folder of the run's own, removed at the end, in place of
  // the user's data folder.
  bool ownDataFolder = false;
  // A fatal error ends the process at once with status 1, which the self-checks read: no alert,
  // no shut-down step.
  bool exitsOnFatalError = false;
  // An update's hand-off is restored at start-up.
  bool restoresUpdateHandoff = true;
  // The taskbar follows the "showInDock" preference; else our windows never show there.
  bool followsDockPreference = true;
  StartupEnd startupEnd = StartupEnd::watchDesktop;

  // In place of the user defaults "collectImages" and "websiteAppearance"; none reads them.
  std::optional<bool> collectImages;
  std::optional<std::string> appearance;
  // The appearance and locale chosen in a page are kept as user defaults.
  bool keepsInterfaceChoices = true;

  // The pasteboard the notes are copied to and collected from, in place of the desktop's
  // clipboard; none: the desktop's.
  std::optional<std::string> privatePasteboard;
  // The status item's menus are set up again as the fan, the preferences and the locale change.
  bool menusFollowChanges = true;
  // Update checks, outside links and the login item reach the network and the desktop.
  bool reachesOutside = true;
  // A window manager's move of the settings window is followed and both origins printed.
  bool reportsSettingsMoves = false;
};

}  // namespace brindlet
