/*
 * Keeps settings as one JSON object on disk with no copy in memory: the getters and set each load
 * the file again. A value of another type than the one asked for counts as absent.
 */
#include "UserDefaults.h"

#include <glib.h>

#include <system_error>

#include "BoundedJson.h"
#include "FileContents.h"

namespace brindlet {

UserDefaults::UserDefaults() : UserDefaults(standardPath()) {}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path UserDefaults::standardPath() {
  return std::filesystem::path(g_get_user_config_dir()) / "Brindlet" / "defaults.json";
}

nlohmann::json UserDefaults::load() const {
  // Two short strings and a flag: anything far larger is not ours and counts as no defaults.
  const JsonFile file = readBoundedJsonFile(file_, JsonLimits{64 * 1024, 32});
  if (!file.value || !file.value->is_object()) {
    return nlohmann::json::object();
  }
  return *file.value;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  auto values = load();
  auto it = values.find(key);
  if (it == values.end() || !it->is_string()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<bool> UserDefaults::boolean(const std::string& key) const {
  auto values = load();
  auto it = values.find(key);
  if (it == values.end() || !it->is_boolean()) {
    return std::nullopt;
  }
  return it->get<bool>();
}

void UserDefaults::set(const std::string& key, const nlohmann::json& value) {
  // Starting from the file's current values keeps the other keys. When load finds nothing usable
  // it gives an empty object, so the write then leaves only this key.
  auto values = load();
  values[key] = value;
  std::string text = values.dump(2) + "\n";

  // The error is dropped here; set reports failure through the write that follows.
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  writeFileAtomically(file_, text, 0600);
}

}  // namespace brindlet
