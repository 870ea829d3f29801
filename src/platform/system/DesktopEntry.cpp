#include "DesktopEntry.h"

#include <glib.h>

#include <system_error>

#include "AppPaths.h"
#include "GLibHolders.h"

namespace brindlet {
namespace {

constexpr const char* kMainGroup = G_KEY_FILE_DESKTOP_GROUP;

std::string actionGroup(const std::string& action) {
  return "Desktop Action " + action;
}

}  // namespace

struct DesktopEntry::File {
  UniqueHandle<GKeyFile, g_key_file_free> keys{g_key_file_new()};
};

std::optional<DesktopEntry> DesktopEntry::load(const std::filesystem::path& file) {
  auto loaded = std::make_shared<File>();
  GErrorOut error;
  // Every translation, not only those of the current locale.
  if (!g_key_file_load_from_file(loaded->keys.get(), file.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS,
                                 error.out()) ||
      !g_key_file_has_group(loaded->keys.get(), kMainGroup)) {
    return std::nullopt;
  }
  return DesktopEntry(std::move(loaded));
}

std::vector<std::string> DesktopEntry::actions() const {
  gsize count = 0;
  GStrvPtr list(g_key_file_get_string_list(file_->keys.get(), kMainGroup,
                                           G_KEY_FILE_DESKTOP_KEY_ACTIONS, &count, nullptr));
  std::vector<std::string> actions;
  for (gsize i = 0; list && i < count; ++i) {
    actions.emplace_back(list.get()[i]);
  }
  return actions;
}

std::optional<std::string> DesktopEntry::actionName(const std::string& action,
                                                    const std::string& locale) const {
  GCharPtr name(g_key_file_get_locale_string(file_->keys.get(), actionGroup(action).c_str(),
                                             G_KEY_FILE_DESKTOP_KEY_NAME,
                                             locale.empty() ? "C" : locale.c_str(), nullptr));
  if (!name) {
    return std::nullopt;
  }
  return std::string(name.get());
}

std::optional<std::vector<std::string>> DesktopEntry::actionCommand(
    const std::string& action) const {
  GCharPtr exec(g_key_file_get_string(file_->keys.get(), actionGroup(action).c_str(),
                                      G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
  gint count = 0;
  char** words = nullptr;
  if (!exec || !g_shell_parse_argv(exec.get(), &count, &words, nullptr)) {
    return std::nullopt;
  }
  GStrvPtr holder(words);
  return std::vector<std::string>(words, words + count);
}

std::filesystem::path installedDesktopEntryPath() {
  const std::filesystem::path binaryFolder = resourcesDirectory().parent_path();
  if (binaryFolder.filename() == "brindlet" && binaryFolder.parent_path().filename() == "lib") {
    const auto installed =
        binaryFolder.parent_path().parent_path() / "share" / "applications" / "brindlet.desktop";
    std::error_code missing;
    if (std::filesystem::is_regular_file(installed, missing)) {
      return installed;
    }
  }
  return resourcesDirectory() / "brindlet.desktop";
}

}  // namespace brindlet
