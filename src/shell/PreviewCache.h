#pragma once

// Note thumbnails as data URIs, computed at most once per file and never on the main loop: a
// push may list 30 notes and comes with every fan change, so a missing thumbnail is computed on
// a worker and goes out with a later push. Each is kept serialised for the pages (JsonString),
// so no push escapes it again.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JsonString.h"
#include "MainQueue.h"

namespace brindlet {

class PagePush;
class SerialQueue;
struct InboxItem;

class PreviewCache {
 public:
  // Thumbnails computed off the main loop go out with a push through `page` once they have
  // arrived (one push for those of one turn). The cache must not outlive `page`: it is made
  // after it and goes before it, and takes its pending results and push with it.
  explicit PreviewCache(PagePush& page);
  PreviewCache(const PreviewCache&) = delete;
  PreviewCache& operator=(const PreviewCache&) = delete;
  ~PreviewCache();

  // The thumbnail of a note file for a page: the cached one; "" when it could not be made;
  // nothing while it is being made, which this asks for when needed. Only thumbnails are
  // cached (cached() knows nothing of a file that failed).
  std::optional<JsonString> thumbnail(const std::filesystem::path& file);
  // Keeps only the thumbnails of these notes.
  void prune(const std::vector<InboxItem>& current);
  void forget(const std::filesystem::path& file);
  void clear();
  // A thumbnail computed elsewhere (by the intake or a drop, or by a benchmark).
  void store(const std::filesystem::path& file, JsonString dataURI);

  std::optional<std::string> cached(const std::filesystem::path& file) const;
  std::size_t size() const { return previews_.size(); }
  // Thumbnails being made now.
  std::size_t computing() const { return computing_.size(); }

 private:
  void computed(const std::filesystem::path& file, std::optional<JsonString> thumbnail);

  std::map<std::filesystem::path, JsonString> previews_;
  std::set<std::filesystem::path> computing_;
  std::set<std::filesystem::path> failed_;
  PagePush& page_;
  ScheduledWork announce_;
  // Last: destroyed first, so no result arrives once the rest is gone.
  std::unique_ptr<SerialQueue> worker_;
};

}  // namespace brindlet
