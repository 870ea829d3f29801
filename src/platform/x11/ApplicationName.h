#pragma once

// The frontmost application (the one owning the active window) and its display name.
//
// Finding it is cheap (a few window-manager property reads, main thread); naming it reads the
// installed desktop entries and may be done on any thread.

#include <optional>
#include <string>
#include <vector>

#include "ApplicationIdentity.h"

namespace brindlet {

class PrivateXConnection;

// Nothing when no window is active.
std::optional<ApplicationIdentity> frontmostApplicationIdentity(PrivateXConnection& connection);

// The Name of the application's desktop entry, else its WM_CLASS name; nothing when neither is
// known.
std::optional<std::string> applicationName(const ApplicationIdentity& application);

// What naming compares, apart from the system's entries so it can be checked on its own.
struct ApplicationEntry {
  std::string id;              // "org.gnome.Evince.desktop"
  std::string name;            // localised Name
  std::string startupWMClass;  // StartupWMClass, often empty
  std::string executable;      // the Exec program, resolved to a full path where possible
};

// An entry whose StartupWMClass is the window's class wins, then one that runs the process's
// executable, then one whose id is the class. Class comparisons ignore case.
std::optional<std::string> applicationName(const ApplicationIdentity& application,
                                           const std::string& processExecutable,
                                           const std::vector<ApplicationEntry>& entries);

}  // namespace brindlet
