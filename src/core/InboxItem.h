#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brindlet {

// One note of the session. Made only by SessionStore; an edit produces a new record with the same
// id.
struct InboxItem {
  std::string id;
  std::string title;
  // Absent for image notes.
  std::optional<std::string> text;
  std::filesystem::path fileURL;
  std::string display;
  // SHA-256 of the file's bytes, 64 lower-case hex digits.
  std::string contentHash;
  std::optional<int> width;
  std::optional<int> height;

  std::string kind() const { return text ? "text" : "image"; }

  bool operator==(const InboxItem&) const = default;
};

}  // namespace brindlet
