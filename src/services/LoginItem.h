#pragma once

// Launch at login as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/brindlet.desktop, that
// starts the running binary.

#include <filesystem>
#include <optional>

#include "SystemError.h"

namespace brindlet {

class LoginItem {
 public:
  enum class Status {
    notRegistered,  // no entry
    enabled,        // an entry the desktop starts
    // An entry the user switched off in the desktop's settings (Hidden=true, or GNOME's
    // X-GNOME-Autostart-enabled=false).
    requiresApproval,
    notFound,  // the running binary cannot be named
  };

  // The current user's autostart folder and the running binary.
  LoginItem();
  // Another autostart folder and binary (tests).
  LoginItem(std::filesystem::path autostartDirectory, std::filesystem::path executable);

  Status status() const;
  // Writes the entry atomically (creating the folder). Throws SystemError on failure.
  void registerItem() const;
  // Deletes the entry. Throws SystemError on failure.
  void unregisterItem() const;

  // Brings the registration in line with the setting. The error to report once, if the
  // registration or unregistration failed ("Brindlet.LoginItem", 1, "err.launchAtLogin"); the
  // caller keeps the setting as the user chose it.
  std::optional<SystemError> apply(bool enabled) const;

  const std::filesystem::path& entryPath() const { return entry_; }

  // The binary to start, from what /proc/self/exe names: a binary replaced while we run reads
  // "<path> (deleted)", and the installed one is then at <path>. Empty when neither exists.
  static std::filesystem::path installedBinary(const std::filesystem::path& linkTarget);

 private:
  std::filesystem::path entry_;
  std::filesystem::path executable_;
};

}  // namespace brindlet
