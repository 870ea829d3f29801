#include "AppDelegate.h"
#include "BridgeMessages.h"
#include "PreferencesStore.h"
#include "ReducedMotion.h"
#include "SessionStore.h"
#include "StateItems.h"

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

// Only what is cached; computing thumbnails arrives with the clipboard intake's encoder.
std::string AppDelegate::preview(const std::filesystem::path& file) {
  const auto cached = notes.previews.find(file);
  return cached != notes.previews.end() ? cached->second : std::string();
}

void AppDelegate::arrived() {}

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
