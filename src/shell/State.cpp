#include "AppDelegate.h"
#include "BridgeMessages.h"
#include "PreferencesStore.h"
#include "ReducedMotion.h"
#include "SessionStore.h"
#include "StateItems.h"
#include "Thumbnail.h"

namespace brindlet {

// A note's contents travel only the first time a view sees it; the page keeps them.
void AppDelegate::state(bool focus) {
  updateStatusIndicator();
  for (auto* view : allViews()) {
    if (!bridge.readyViews.contains(view->identity())) {
      continue;
    }
    const auto& sent = bridge.sentItems[view->identity()];
    StateFields fields;
    ListedNotes listed;
    if (view == fan.web.get() && notes.store) {
      listed = listNotes(notes.store->items(), sent,
                         [this](const std::filesystem::path& file) { return preview(file); });
      fields.items = std::move(listed.items);
    }
    fields.locale = texts.locale;
    fields.expanded = fan.expanded;
    fields.reducedMotion = reducedMotion();
    fields.focus = focus;
    fields.pinned = fan.pinned;
    fields.arming = pointer.arming;
    fields.appearance = texts.appearance;
    fields.count = notes.store ? static_cast<int>(notes.store->items().size()) : 0;
    fields.version = currentVersion();
    send(stateMessage(fields), view);
    bridge.sentItems[view->identity()] = std::move(listed.ids);
  }
  syncFloats();
}

// Computed at most once per file: a push may list 30 notes and comes with every fan change.
// A file that cannot be read is not cached, so a later push may try it again.
std::string AppDelegate::preview(const std::filesystem::path& file) {
  const auto cached = notes.previews.find(file);
  if (cached != notes.previews.end()) {
    return cached->second;
  }
  auto thumbnail = thumbnailDataURIFromFile(file.string(), kThumbnailMaxEdge);
  if (!thumbnail) {
    return {};
  }
  notes.previews.emplace(file, *thumbnail);
  return *thumbnail;
}

// Thumbnails of evicted or replaced notes go before the peek pushes the new ones.
void AppDelegate::arrived() {
  std::set<std::filesystem::path> current;
  if (notes.store) {
    for (const auto& item : notes.store->items()) {
      current.insert(item.fileURL);
    }
  }
  std::erase_if(notes.previews, [&](const auto& entry) { return !current.contains(entry.first); });
  reveal(false, true);
}

bool AppDelegate::reducedMotion() const {
  return brindlet::reducedMotion();
}

void AppDelegate::sendPreferences(WebView* view) {
  if (!notes.preferences) {
    return;
  }
  send(preferencesMessage(notes.preferences->value().toJson(), shortcuts.shortcutChanges,
                          currentVersion()),
       view);
}

}  // namespace brindlet
