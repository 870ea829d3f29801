#pragma once

// Full previews already made, kept for the next ask within a budget of bytes: the least
// recently used go first when a new one needs the room, and one larger than the whole budget is
// not kept at all. An entry answers only for the same note with the same contents and file.

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "InboxItem.h"

namespace brindlet {

// About as much as two or three previews of photos re-encoded at 2560 pixels.
constexpr std::size_t kFullPreviewCacheBytes = 64u << 20;

class FullPreviewCache {
 public:
  explicit FullPreviewCache(std::size_t capacityBytes = kFullPreviewCacheBytes)
      : capacity_(capacityBytes) {}

  // The preview of this note as it is now, made the most recently used; nothing when absent.
  const std::string* find(const InboxItem& note);
  void put(const InboxItem& note, std::string source);
  // Keeps only previews of these notes with these contents.
  void keepOnly(const std::vector<InboxItem>& current);

  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string id;
    std::string contentHash;
    std::string file;
    std::string source;
  };
  static bool same(const Entry& entry, const InboxItem& note);
  void erase(std::list<Entry>::iterator entry);

  const std::size_t capacity_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace brindlet
