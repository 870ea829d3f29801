/*
 * Lists every note, but fills in text or a thumbnail only for ids not yet in `sent`.
 */
#include "StateItems.h"

namespace brindlet {

ListedNotes listNotes(
    const std::vector<InboxItem>& items, const std::set<std::string>& sent,
    const std::function<std::optional<JsonString>(const std::filesystem::path&)>& thumbnail) {
  ListedNotes listed;
  for (const auto& item : items) {
    NoteSummary note{item.id, item.kind(), item.title, item.width, item.height, {}, {}};
    bool delivered = true;
    if (!sent.contains(item.id)) {
      if (item.text) {
        note.text = *item.text;
      } else {
        note.preview = thumbnail(item.fileURL);
        delivered = note.preview.has_value();
      }
    }
    // A note whose thumbnail is missing stays out of ids, so passing ids back as `sent` asks for
    // it again.
    if (delivered) {
      listed.ids.insert(item.id);
    }
    listed.items.push_back(std::move(note));
  }
  return listed;
}

}  // namespace brindlet
