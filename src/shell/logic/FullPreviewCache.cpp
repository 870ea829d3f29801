/*
 * Answers, replaces, evicts and prunes previews while bytes_ stays equal to the summed source
 * sizes in the list. Every removal goes through erase so that this count holds.
 */
#include "FullPreviewCache.h"

#include <algorithm>

namespace brindlet {

bool FullPreviewCache::same(const Entry& entry, const InboxItem& note) {
  return entry.id == note.id && entry.contentHash == note.contentHash &&
         entry.file == note.fileURL.string();
}

const std::string* FullPreviewCache::find(const InboxItem& note) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return same(entry, note); });
  if (found == entries_.end()) {
    return nullptr;
  }
  // Splicing relinks the node without copying its text, and found stays valid. The returned
  // pointer lasts until the entry is erased.
  entries_.splice(entries_.begin(), entries_, found);
  return &entries_.front().source;
}

void FullPreviewCache::put(const InboxItem& note, std::string source) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    auto next = std::next(entry);
    // Matching on the id alone drops outdated contents too, even when the new source proves too
    // large to keep.
    if (entry->id == note.id) {
      erase(entry);
    }
    entry = next;
  }
  if (source.size() > capacity_) {
    return;
  }
  while (bytes_ + source.size() > capacity_ && !entries_.empty()) {
    erase(std::prev(entries_.end()));
  }
  // Counted before the move below, which leaves source's size unspecified.
  bytes_ += source.size();
  entries_.push_front(Entry{note.id, note.contentHash, note.fileURL.string(), std::move(source)});
}

void FullPreviewCache::keepOnly(const std::vector<InboxItem>& current) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    auto next = std::next(entry);
    const bool kept = std::any_of(current.begin(), current.end(),
                                  [&](const InboxItem& note) { return same(*entry, note); });
    if (!kept) {
      erase(entry);
    }
    entry = next;
  }
}

void FullPreviewCache::erase(std::list<Entry>::iterator entry) {
  // The size must be read while the node still exists.
  bytes_ -= entry->source.size();
  entries_.erase(entry);
}

}  // namespace brindlet
