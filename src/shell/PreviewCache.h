#pragma once

// Note thumbnails as data URIs, computed at most once per file: a push may list 30 notes and
// comes with every fan change.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brindlet {

struct InboxItem;

class PreviewCache {
 public:
  // The thumbnail of a note file; a file that cannot be read gives "" and is not cached, so a
  // later push may try it again.
  std::string preview(const std::filesystem::path& file);
  // Keeps only the thumbnails of these notes.
  void prune(const std::vector<InboxItem>& current);
  void forget(const std::filesystem::path& file);
  void clear();
  // A thumbnail computed elsewhere (off the main loop, or by a benchmark).
  void store(const std::filesystem::path& file, std::string dataURI);

  std::optional<std::string> cached(const std::filesystem::path& file) const;
  std::size_t size() const { return previews_.size(); }

 private:
  std::map<std::filesystem::path, std::string> previews_;
};

}  // namespace brindlet
