#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brindlet {

// The interface's translation table: locale, then English text or error key, then the text.
// Anything but an object of objects of strings gives an empty table; nothing is reported.
class MenuCopy {
 public:
  using Entries = std::map<std::string, std::map<std::string, std::string>>;

  MenuCopy() = default;
  explicit MenuCopy(Entries entries) : entries_(std::move(entries)) {}

  static MenuCopy parse(std::string_view json);
  static MenuCopy load(const std::filesystem::path& file);

  std::optional<std::string> lookup(const std::string& locale, const std::string& key) const;
  bool empty() const { return entries_.empty(); }
  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
};

}  // namespace brindlet
