#pragma once

// A small key-value store in "$XDG_CONFIG_HOME/Brindlet/defaults.json". An unreadable or
// malformed file reads as empty, and so does one over 64 KiB or not a regular file.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brindlet {

class UserDefaults {
 public:
  // The standard file in the user's config folder.
  UserDefaults();
  explicit UserDefaults(std::filesystem::path file);

  static std::filesystem::path standardPath();

  // The value when present and a JSON string.
  std::optional<std::string> string(const std::string& key) const;
  // The value when present and a JSON boolean.
  std::optional<bool> boolean(const std::string& key) const;
  // Stores the value and rewrites the file atomically; throws SystemError on failure.
  void set(const std::string& key, const nlohmann::json& value);

  const std::filesystem::path& path() const { return file_; }

 private:
  nlohmann::json load() const;
  std::filesystem::path file_;
};

}  // namespace brindlet
