#include "LoginItem.h"

#include <glib.h>

#include <string_view>
#include <system_error>

#include "FileContents.h"
#include "GLibHolders.h"

namespace brindlet {
namespace {

constexpr const char* group = "Desktop Entry";

constexpr std::string_view deletedSuffix = " (deleted)";

std::filesystem::path runningExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : LoginItem::installedBinary(path);
}

// A key that is present and reads as false (a missing or unreadable one is not).
bool switchedOff(GKeyFile* file, const char* key) {
  GError* error = nullptr;
  const gboolean value = g_key_file_get_boolean(file, group, key, &error);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  return !value;
}

bool switchedOn(GKeyFile* file, const char* key) {
  return g_key_file_get_boolean(file, group, key, nullptr);
}

// The binary as one argument of Exec: quoted, with the characters the desktop entry format
// reserves inside quotes escaped, and "%" doubled so it is not read as a field code.
std::string execArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    } else if (c == '%') {
      quoted += '%';
    }
    quoted += c;
  }
  return quoted + "\"";
}

SystemError loginItemError(const std::string& description) {
  return SystemError("Brindlet.LoginItem", 1, description);
}

}  // namespace

LoginItem::LoginItem()
    : LoginItem(std::filesystem::path(g_get_user_config_dir()) / "autostart", runningExecutable()) {
}

LoginItem::LoginItem(std::filesystem::path autostartDirectory, std::filesystem::path executable)
    : entry_(std::move(autostartDirectory) / "brindlet.desktop"),
      executable_(std::move(executable)) {}

std::filesystem::path LoginItem::installedBinary(const std::filesystem::path& linkTarget) {
  std::error_code error;
  if (std::filesystem::is_regular_file(linkTarget, error)) {
    return linkTarget;
  }
  // The package was upgraded while we run: the new binary sits where the old one was.
  const std::string text = linkTarget.string();
  if (text.ends_with(deletedSuffix)) {
    const std::filesystem::path installed = text.substr(0, text.size() - deletedSuffix.size());
    if (std::filesystem::is_regular_file(installed, error)) {
      return installed;
    }
  }
  return {};
}

LoginItem::Status LoginItem::status() const {
  if (executable_.empty() || !executable_.is_absolute()) {
    return Status::notFound;
  }
  std::error_code error;
  if (!std::filesystem::exists(entry_, error)) {
    return Status::notRegistered;
  }
  GKeyFile* file = g_key_file_new();
  bool off = false;
  if (g_key_file_load_from_file(file, entry_.c_str(), G_KEY_FILE_NONE, nullptr)) {
    // Desktops switch an entry off with Hidden=true; GNOME's settings also with its own key.
    off = switchedOn(file, "Hidden") || switchedOff(file, "X-GNOME-Autostart-enabled");
  }
  g_key_file_free(file);
  return off ? Status::requiresApproval : Status::enabled;
}

void LoginItem::registerItem() const {
  const std::string binary = executable_.string();
  if (executable_.empty() || binary.find_first_of("\n\r") != std::string::npos) {
    throw loginItemError("The running binary cannot be named in an autostart entry");
  }
  GKeyFile* file = g_key_file_new();
  g_key_file_set_string(file, group, "Type", "Application");
  g_key_file_set_string(file, group, "Name", "Brindlet");
  g_key_file_set_string(file, group, "Exec", execArgument(binary).c_str());
  g_key_file_set_string(file, group, "Icon", "brindlet");
  g_key_file_set_boolean(file, group, "Terminal", FALSE);
  g_key_file_set_boolean(file, group, "X-GNOME-Autostart-enabled", TRUE);
  gsize length = 0;
  GCharPtr contents(g_key_file_to_data(file, &length, nullptr));
  g_key_file_free(file);

  std::error_code error;
  std::filesystem::create_directories(entry_.parent_path(), error);
  if (error) {
    throw loginItemError(error.message());
  }
  writeFileAtomically(entry_, std::string_view(contents.get(), length), 0644);
}

void LoginItem::unregisterItem() const {
  std::error_code error;
  std::filesystem::remove(entry_, error);
  if (error) {
    throw loginItemError(error.message());
  }
}

std::optional<SystemError> LoginItem::apply(bool enabled) const {
  const Status current = status();
  try {
    if (enabled && current != Status::enabled) {
      registerItem();
    } else if (!enabled && (current == Status::enabled || current == Status::requiresApproval)) {
      unregisterItem();
    }
  } catch (const std::exception&) {
    // The system's own reason is not shown; the user sees one plain message.
    return loginItemError("err.launchAtLogin");
  }
  return std::nullopt;
}

}  // namespace brindlet
