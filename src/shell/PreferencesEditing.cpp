/*
 * Puts requested preferences into force in a fixed order: the shortcuts are registered through the
 * hot key service, the result is stored, and then the login item, dock, clipboard intake, menus
 * and pages follow. Start-up and the re-check resolve the stored shortcuts the same way and save
 * only if the result differs. Recording releases the registered shortcuts and forwards the
 * settings window's keys to its page; it ends through an ordinary save, which registers them
 * again. Without a hot key service, shortcuts are only validated.
 */
#include "PreferencesEditing.h"

#include "AppPreferences.h"
#include "ApplicationSteps.h"
#include "Bridge.h"
#include "ClipboardControl.h"
#include "FanControl.h"
#include "HotKeys.h"
#include "MessageAcceptance.h"
#include "PagePush.h"
#include "PreferencesStore.h"
#include "SettingsWindowControl.h"
#include "SystemError.h"
#include "TextCollecting.h"
#include "TrayControl.h"
#include "WebView.h"
#include "WindowFocus.h"

namespace brindlet {
namespace {

std::optional<ShortcutTarget> targetOf(EditingShortcut editing) {
  switch (editing) {
    case EditingShortcut::text:
      return ShortcutTarget::text;
    case EditingShortcut::open:
      return ShortcutTarget::open;
    case EditingShortcut::none:
      break;
  }
  return std::nullopt;
}

bool shortcutsDiffer(const AppPreferences& a, const AppPreferences& b) {
  return a.textShortcut != b.textShortcut || a.openShortcut != b.openShortcut;
}

// Puts the previously registered pair back after a failed save; its own failure is dropped,
// the save error is what the caller hears about.
void reapply(HotKeys* hotKeys, const AppPreferences& old) {
  if (hotKeys == nullptr) {
    return;
  }
  try {
    hotKeys->apply(old);
  } catch (const std::exception&) {
  }
}

}  // namespace

PreferencesEditing::PreferencesEditing(Bridge& bridge, PreferencesStore& preferences,
                                       ShellState::RecordingWriter state, bool menusFollowChanges,
                                       PagePush& page, FanControl& fan, TrayControl& tray,
                                       SettingsWindowControl& settings, ClipboardControl& clipboard,
                                       TextCollecting& text, ApplicationSteps& steps)
    : bridge_(bridge),
      preferences_(preferences),
      state_(state.state()),
      write_(state),
      menusFollowChanges_(menusFollowChanges),
      page_(page),
      fan_(fan),
      tray_(tray),
      settings_(settings),
      clipboard_(clipboard),
      text_(text),
      steps_(steps),
      recorder_([] { return applicationHasFocus(); }) {}

PreferencesEditing::~PreferencesEditing() = default;

// The JSON is built from the member, since the parameter has been moved from. Changing the list
// only here keeps both forms in step.
void PreferencesEditing::setShortcutChanges(std::vector<ShortcutChange> changes) {
  shortcutChanges_ = std::move(changes);
  shortcutChangesJson_ = shortcutChangesToJson(shortcutChanges_);
}

void PreferencesEditing::savePreferences(const AppPreferences& prefs, EditingShortcut editing) {
  savePreferences(prefs, targetOf(editing));
}

void PreferencesEditing::savePreferences(const AppPreferences& requested,
                                         std::optional<ShortcutTarget> editing) {
  // A copy, because the comparisons after the save and reapply() both need the values from before
  // it.
  const AppPreferences old = preferences_.value();

  AppPreferences toSave = requested;
  std::vector<ShortcutChange> freshChanges;
  // Recording has cleared the registrations, so the pair is resolved even when it is unchanged;
  // otherwise finishing a recording with the stored preferences would leave no shortcut
  // registered.
  if (hotKeys_ && (state_.recordingShortcut() || shortcutsDiffer(requested, old))) {
    // A refusal has already put the previous pair back.
    ShortcutResolution resolution = hotKeys_->resolve(requested, editing);
    // May differ from the request, as a taken shortcut can come back replaced.
    toSave = std::move(resolution.preferences);
    freshChanges = std::move(resolution.changes);
  } else {
    validateShortcutsOnly(requested);
  }

  try {
    preferences_.save(toSave);
  } catch (const std::exception&) {
    // The new pair may already be registered. The rethrow skips everything below, so the recording
    // flag and the change list stay as they were.
    reapply(hotKeys_.get(), old);
    throw;
  }

  write_.setRecordingShortcut(false);
  recorder_.active = false;
  setShortcutChanges(mergeSavedChanges(shortcutChanges_, freshChanges, editing, requested, old));
  // Only what changed is applied: if launchAtLogin goes from false to true and showInDock stays
  // the same, just applyLaunchAtLogin(true) runs.
  const AppPreferences& saved = preferences_.value();
  if (saved.launchAtLogin != old.launchAtLogin) {
    steps_.applyLaunchAtLogin(saved.launchAtLogin);
  }
  if (saved.showInDock != old.showInDock) {
    steps_.applyDockVisibility(saved.showInDock);
  }
  clipboard_.configureClipboardIntake();
  bridge_.clearLastError();
  if (menusFollowChanges_) {
    tray_.setupMenu();
  }
  sendPreferencesToAllViews();
  page_.state(false);
}

// Failures go to the pages instead of being thrown, so beginShortcutRecording() carries on after a
// failed re-check.
void PreferencesEditing::refreshShortcutAvailability() {
  if (!hotKeys_) {
    return;
  }
  const AppPreferences old = preferences_.value();
  ShortcutResolution resolution;
  try {
    resolution = hotKeys_->resolve(old, std::nullopt);
  } catch (const std::exception& error) {
    bridge_.error(error);
    return;
  }
  if (resolution.preferences != old) {
    try {
      preferences_.save(resolution.preferences);
    } catch (const std::exception& error) {
      reapply(hotKeys_.get(), old);
      bridge_.error(error);
      return;
    }
  }
  setShortcutChanges(mergeRecheckedChanges(shortcutChanges_, resolution.changes));
  sendPreferencesToAllViews();
}

// From here on saves only validate shortcuts and the re-check returns at once, until
// startHotKeys() creates a new service.
void PreferencesEditing::dropHotKeys() {
  hotKeys_.reset();
}

// A second call keeps the existing service and its registrations. Creating one registers nothing
// yet; resolve() does that.
void PreferencesEditing::startHotKeys() {
  if (hotKeys_) {
    return;
  }
  hotKeys_ = std::make_unique<HotKeys>(HotKeys::Callbacks{
      .action =
          [this](std::uint32_t id) {
            // Any id that does not map to the text target toggles the rail.
            if (shortcutTargetForHotKeyId(id) == ShortcutTarget::text) {
              text_.collectSelectedText();
            } else {
              fan_.toggleRailFromShortcut();
            }
          },
      // Shown as a refused registration is: the pages hear it, and keep it for when they load.
      .onUnavailable = [this](const SystemError& error) { bridge_.error(error); }});
}

void PreferencesEditing::resolveShortcutsAtStartup() {
  startHotKeys();
  // Queued, so the settings window opens after this call has returned and not in the middle of it.
  const auto openSettingsLater = [this] {
    deferredSettings_ = MainQueue::async([this] { settings_.openSettings("preferences"); });
  };
  try {
    const AppPreferences stored = preferences_.value();
    ShortcutResolution resolution = hotKeys_->resolve(stored, std::nullopt);
    if (resolution.preferences != stored) {
      preferences_.save(resolution.preferences);
    }
    setShortcutChanges(std::move(resolution.changes));
    // Tests the member, as the resolution's own list has just been moved away.
    if (!shortcutChanges_.empty()) {
      openSettingsLater();
    }
  } catch (const std::exception& error) {
    bridge_.error(error);
    openSettingsLater();
  }
}

WebView* PreferencesEditing::settingsView() const {
  for (WebView* view : bridge_.allViews()) {
    if (bridge_.senderRole(*view) == SenderRole::settings) {
      return view;
    }
  }
  return nullptr;
}

// Dropped silently when no settings page exists.
void PreferencesEditing::sendToSettings(const char* type) {
  if (WebView* view = settingsView()) {
    bridge_.send(nlohmann::json{{"type", type}}, view);
  }
}

void PreferencesEditing::sendPreferencesToAllViews() {
  for (WebView* view : bridge_.allViews()) {
    const auto role = bridge_.senderRole(*view);
    if (role == SenderRole::fan || role == SenderRole::settings || role == SenderRole::popup) {
      page_.sendPreferences(view);
    }
  }
}

void PreferencesEditing::beginShortcutRecording(WebView*) {
  if (state_.recordingShortcut()) {
    return;
  }
  // Must come before clear() below, because resolving registers the shortcuts again.
  refreshShortcutAvailability();
  try {
    recorder_.begin();
  } catch (const std::exception& error) {
    // Nothing to undo here: the recording flag is not set yet and the shortcuts are still
    // registered.
    sendToSettings("recordingCancelled");
    bridge_.error(error);
    return;
  }
  write_.setRecordingShortcut(true);
  if (hotKeys_) {
    // A shortcut left registered would fire its action when pressed instead of reaching the page
    // as a key to record.
    hotKeys_->clear();
  }
  sendToSettings("recordingReady");
}

void PreferencesEditing::finishShortcutRecording(bool cancelled) {
  if (!state_.recordingShortcut()) {
    recorder_.active = false;
    return;
  }
  if (cancelled) {
    sendToSettings("recordingCancelled");
  }
  try {
    const AppPreferences stored = preferences_.value();
    // Saves unchanged values on purpose: with the recording flag still set, this registers the
    // cleared pair again and ends the recording.
    savePreferences(stored, std::optional<ShortcutTarget>());
  } catch (const std::exception& error) {
    // A failed save leaves the flag set, and recordShortcutEvent() would go on swallowing the
    // settings window's keys.
    write_.setRecordingShortcut(false);
    recorder_.active = false;
    bridge_.error(error);
  }
}

void PreferencesEditing::stopShortcutRecording() {
  recorder_.active = false;
}

bool PreferencesEditing::recordShortcutEvent(const LocalEvent& event) {
  if (!state_.recordingShortcut()) {
    return false;
  }
  const WindowIdentity window = settings_.settingsWindow();
  // The null test comes first, so an event without a window cannot match a settings window that is
  // not there.
  if (window == nullptr || event.window != window || !settings_.settingsWindowIsKey()) {
    return false;
  }
  switch (event.kind) {
    case EventKind::keyDown:
    case EventKind::keyUp:
      if (WebView* view = settingsView()) {
        bridge_.send(recorder_.keyMessage(event), view);
      }
      // Consumed even when no settings page is there to receive it.
      return true;
    // Modifier changes are swallowed but not sent to the page.
    case EventKind::flagsChanged:
      return true;
    default:
      return false;
  }
}

}  // namespace brindlet
