/*
 * Pushes the shell's current state to the pages, in one pass over the bridge's views. Each ready
 * page gets a message built from the same shell state, but the list of notes is made for the fan's
 * page alone, against the items the bridge remembers as sent to it. The tray's indicator is
 * updated before the pass and the floats after it. The other methods send preferences to one view
 * or drop remembered items and previews.
 */
#include "StatePush.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "FanViews.h"
#include "FloatsControl.h"
#include "PreferencesStore.h"
#include "Presentation.h"
#include "PreviewCache.h"
#include "ReducedMotion.h"
#include "SessionStore.h"
#include "ShellState.h"
#include "ShortcutEditing.h"
#include "StateItems.h"
#include "TrayControl.h"
#include "Version.h"

namespace brindlet {

StatePush::StatePush(Bridge& bridge, const ShellState& shell, const FanViews& fan,
                     const SessionStore& notes, const PreferencesStore& preferences,
                     const Presentation& presentation, PreviewCache& previews, TrayControl& tray,
                     FloatsControl& floats, const ShortcutEditing& shortcuts)
    : bridge_(bridge),
      shell_(shell),
      fan_(fan),
      notes_(notes),
      preferences_(preferences),
      presentation_(presentation),
      previews_(previews),
      tray_(tray),
      floats_(floats),
      shortcuts_(shortcuts) {}

StatePush::~StatePush() = default;

void StatePush::state(bool focus) {
  tray_.updateStatusIndicator();
  for (auto* view : bridge_.allViews()) {
    // A page that is not ready is passed over before setSentItems(), so its record of sent items
    // stays as it was.
    if (!bridge_.isReady(*view)) {
      continue;
    }
    StateFields fields;
    ListedNotes listed;
    if (view == fan_.view()) {
      listed = listNotes(
          notes_.items(), bridge_.sentItems(*view),
          [this](const std::filesystem::path& file) { return previews_.thumbnail(file); });
      fields.items = std::move(listed.items);
    }
    fields.locale = shell_.locale();
    fields.expanded = shell_.expanded();
    fields.reducedMotion = reducedMotion();
    fields.focus = focus;
    fields.pinned = shell_.pinned();
    fields.arming = shell_.arming();
    fields.appearance = shell_.appearance();
    fields.count = static_cast<int>(notes_.items().size());
    fields.version = currentVersion();
    bridge_.sendText(stateMessage(fields), view);
    // Recorded per view, once the message is handed over: the next push reads these ids back
    // through sentItems().
    bridge_.setSentItems(*view, std::move(listed.ids));
  }
  floats_.syncFloats();
}

void StatePush::sendPreferences(WebView* view) {
  bridge_.send(preferencesMessage(preferences_.value().toJson(), shortcuts_.shortcutChanges(),
                                  currentVersion()),
               view);
}

void StatePush::forgetSentItem(const std::string& id) {
  bridge_.forgetSentItem(id);
}

void StatePush::clearPreviews() {
  previews_.clear();
}

}  // namespace brindlet
