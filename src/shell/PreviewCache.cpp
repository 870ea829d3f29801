#include "PreviewCache.h"

#include <set>

#include "InboxItem.h"
#include "Thumbnail.h"

namespace brindlet {

std::string PreviewCache::preview(const std::filesystem::path& file) {
  const auto cached = previews_.find(file);
  if (cached != previews_.end()) {
    return cached->second;
  }
  auto thumbnail = thumbnailDataURIFromFile(file.string(), kThumbnailMaxEdge);
  if (!thumbnail) {
    return {};
  }
  previews_.emplace(file, *thumbnail);
  return *thumbnail;
}

void PreviewCache::prune(const std::vector<InboxItem>& current) {
  std::set<std::filesystem::path> files;
  for (const auto& item : current) {
    files.insert(item.fileURL);
  }
  std::erase_if(previews_, [&](const auto& entry) { return !files.contains(entry.first); });
}

void PreviewCache::forget(const std::filesystem::path& file) {
  previews_.erase(file);
}

void PreviewCache::clear() {
  previews_.clear();
}

void PreviewCache::store(const std::filesystem::path& file, std::string dataURI) {
  previews_[file] = std::move(dataURI);
}

std::optional<std::string> PreviewCache::cached(const std::filesystem::path& file) const {
  const auto found = previews_.find(file);
  return found == previews_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

}  // namespace brindlet
