#include "AppDelegate.h"
#include "BridgeMessages.h"
#include "PreferencesStore.h"
#include "ReducedMotion.h"
#include "SessionStore.h"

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
    std::set<std::string> listed;
    if (view == fan.web.get() && notes.store) {
      for (const auto& item : notes.store->items()) {
        NoteSummary note{item.id, item.kind(), item.title, item.width, item.height, {}, {}};
        if (!sent.contains(item.id)) {
          if (item.text) {
            note.text = *item.text;
          } else {
            note.preview = preview(item.fileURL);
          }
        }
        listed.insert(item.id);
        fields.items.push_back(std::move(note));
      }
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
    bridge.sentItems[view->identity()] = std::move(listed);
  }
  syncFloats();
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
