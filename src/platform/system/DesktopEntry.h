#pragma once

// A desktop entry file (the freedesktop.org format of brindlet.desktop) read the way a desktop
// reads it: its actions in order, each action's name in a locale, and each action's command.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindlet {

class DesktopEntry {
 public:
  // Nothing when the file cannot be read or is not a desktop entry.
  static std::optional<DesktopEntry> load(const std::filesystem::path& file);

  // The "Actions" list of the main group, in order.
  std::vector<std::string> actions() const;
  // The action's "Name" for a locale ("ja", "zh_CN"; empty for the untranslated name), with the
  // desktop's fallbacks (zh_CN falls back to zh, then to the untranslated name).
  std::optional<std::string> actionName(const std::string& action, const std::string& locale) const;
  // The action's "Exec" line split into words as a desktop splits it.
  std::optional<std::vector<std::string>> actionCommand(const std::string& action) const;

 private:
  struct File;
  explicit DesktopEntry(std::shared_ptr<File> file) : file_(std::move(file)) {}
  std::shared_ptr<File> file_;
};

// The desktop entry installed with this binary: <prefix>/share/applications/brindlet.desktop
// when the binary lives in <prefix>/lib/brindlet, else the one in the resources folder beside it
// (the build tree), which is the file the installation copies there.
std::filesystem::path installedDesktopEntryPath();

}  // namespace brindlet
