#pragma once

// Saving preferences from the pages and menus, the shortcut changes shown to the pages, the
// re-check of the stored shortcuts, their resolution at start-up, and shortcut recording.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "EventMonitor.h"
#include "MainQueue.h"
#include "ShellState.h"
#include "ShortcutEditing.h"

namespace brindlet {

class ApplicationSteps;
class Bridge;
class ClipboardControl;
class FanControl;
class HotKeys;
class PagePush;
class PreferencesStore;
class SettingsWindowControl;
class TextCollecting;
class TrayControl;
class WebView;
struct AppPreferences;
enum class EditingShortcut;

class PreferencesEditing : public ShortcutEditing {
 public:
  // The neighbours are only stored here: `fan` takes the open shortcut and `text` the text
  // shortcut; the clipboard's intake and the `steps` (login item, taskbar) follow what is saved,
  // and the status item's menus too when `menusFollowChanges`.
  PreferencesEditing(Bridge& bridge, PreferencesStore& preferences,
                     ShellState::RecordingWriter state, bool menusFollowChanges, PagePush& page,
                     FanControl& fan, TrayControl& tray, SettingsWindowControl& settings,
                     ClipboardControl& clipboard, TextCollecting& text, ApplicationSteps& steps);
  PreferencesEditing(const PreferencesEditing&) = delete;
  PreferencesEditing& operator=(const PreferencesEditing&) = delete;
  ~PreferencesEditing() override;

  void savePreferences(const AppPreferences& prefs, std::optional<ShortcutTarget> editing) override;
  void savePreferences(const AppPreferences& prefs, EditingShortcut editing);
  void refreshShortcutAvailability() override;

  // Creates the shortcut service (when start-up watches the desktop; tests may create one too).
  // Presses go to the text capture (id 3) or the fan.
  void startHotKeys() override;
  HotKeys* hotKeys() const { return hotKeys_.get(); }
  void dropHotKeys() override;
  // Registers the stored shortcuts, with alternatives for taken ones; a replacement is saved
  // and opens the settings window, as does a failure.
  void resolveShortcutsAtStartup();

  // The JSON form of each shortcut change ("target", "requested", "replacement").
  const nlohmann::json& shortcutChanges() const override { return shortcutChangesJson_; }
  const std::vector<ShortcutChange>& shortcutChangeList() const override {
    return shortcutChanges_;
  }
  void clearShortcutChanges() override { setShortcutChanges({}); }
  void replaceShortcutChanges(std::vector<ShortcutChange> changes) override {
    setShortcutChanges(std::move(changes));
  }

  const ShortcutRecording& shortcutRecording() const override { return recorder_; }
  void beginShortcutRecording(WebView* sender);
  void finishShortcutRecording(bool cancelled) override;
  // At quit.
  void stopShortcutRecording();
  // Key events of the settings window while recording; true: consumed.
  bool recordShortcutEvent(const LocalEvent& event);

 private:
  void setShortcutChanges(std::vector<ShortcutChange> changes);
  void sendPreferencesToAllViews();
  WebView* settingsView() const;
  void sendToSettings(const char* type);

  Bridge& bridge_;
  PreferencesStore& preferences_;
  const ShellState& state_;
  ShellState::RecordingWriter write_;
  const bool menusFollowChanges_;
  PagePush& page_;
  FanControl& fan_;
  TrayControl& tray_;
  SettingsWindowControl& settings_;
  ClipboardControl& clipboard_;
  TextCollecting& text_;
  ApplicationSteps& steps_;
  std::unique_ptr<HotKeys> hotKeys_;
  ShortcutRecording recorder_;
  std::vector<ShortcutChange> shortcutChanges_;
  nlohmann::json shortcutChangesJson_ = nlohmann::json::array();
  ScheduledWork deferredSettings_;
};

}  // namespace brindlet
