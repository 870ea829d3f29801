/*
 * Moves each path through three containers: thumbnail() puts one it does not know into computing_
 * and queues the work, and computed() takes it out again into previews_ or failed_. Being in
 * computing_ is what entitles a result to be kept, so prune(), forget() and clear() drop work
 * under way just by removing the path. The containers have no lock, so calls and results belong on
 * the main loop; only the work itself runs on the worker.
 */
#include "PreviewCache.h"

#include "InboxItem.h"
#include "PagePush.h"
#include "SerialQueue.h"
#include "Thumbnail.h"

namespace brindlet {

PreviewCache::PreviewCache(PagePush& page)
    : page_(page), worker_(std::make_unique<SerialQueue>("app.brindlet.thumbnails")) {}

PreviewCache::~PreviewCache() = default;

std::optional<JsonString> PreviewCache::thumbnail(const std::filesystem::path& file) {
  if (const auto found = previews_.find(file); found != previews_.end()) {
    return found->second;
  }
  // Note files never change: one that could not be read stays so (and no page keeps asking).
  if (failed_.contains(file)) {
    return JsonString();
  }
  // insert() reports true only for a path not yet in the set, so asking again during the work
  // queues nothing and gets the empty answer below.
  if (computing_.insert(file).second) {
    // Serialised here too, off the main loop.
    std::function<std::optional<JsonString>()> work = [file]() -> std::optional<JsonString> {
      auto made = thumbnailDataURIFromFile(file.string(), kThumbnailMaxEdge);
      return made ? std::optional<JsonString>(*made) : std::nullopt;
    };
    std::function<void(std::optional<JsonString>)> done =
        [this, file](std::optional<JsonString> made) { computed(file, std::move(made)); };
    worker_->async(std::move(work), std::move(done));
  }
  return std::nullopt;
}

// A path forgotten and then asked for again may have two jobs under way: the first result is kept,
// and the second finds the path gone.
void PreviewCache::computed(const std::filesystem::path& file,
                            std::optional<JsonString> thumbnail) {
  // Forgotten meanwhile (the note went, or the cache was cleared): not wanted any more.
  if (computing_.erase(file) == 0) {
    return;
  }
  if (thumbnail) {
    // emplace() leaves an entry that store() put there meanwhile, so a late result does not
    // replace it.
    previews_.emplace(file, std::move(*thumbnail));
  } else {
    failed_.insert(file);
  }
  if (!announce_.isPending()) {
    announce_ = MainQueue::async([this] { page_.state(false); });
  }
}

void PreviewCache::prune(const std::vector<InboxItem>& current) {
  std::set<std::filesystem::path> files;
  for (const auto& item : current) {
    files.insert(item.fileURL);
  }
  std::erase_if(previews_, [&](const auto& entry) { return !files.contains(entry.first); });
  std::erase_if(computing_, [&](const auto& file) { return !files.contains(file); });
  std::erase_if(failed_, [&](const auto& file) { return !files.contains(file); });
}

void PreviewCache::forget(const std::filesystem::path& file) {
  previews_.erase(file);
  computing_.erase(file);
  failed_.erase(file);
}

void PreviewCache::clear() {
  previews_.clear();
  computing_.clear();
  failed_.clear();
}

void PreviewCache::store(const std::filesystem::path& file, JsonString dataURI) {
  previews_.insert_or_assign(file, std::move(dataURI));
  failed_.erase(file);
}

std::optional<std::string> PreviewCache::cached(const std::filesystem::path& file) const {
  const auto found = previews_.find(file);
  return found == previews_.end() ? std::nullopt
                                  : std::optional<std::string>(found->second.value());
}

}  // namespace brindlet
