#pragma once

// Saving preferences from the pages, the shortcut changes shown to them, and shortcut
// recording.

#include <nlohmann/json.hpp>

#include "EventMonitor.h"

namespace brindlet {

class WebView;
struct AppPreferences;
enum class EditingShortcut;

class PreferencesEditing {
 public:
  void savePreferences(const AppPreferences& prefs, EditingShortcut editing);
  // The JSON form of each shortcut change ("target", "requested", "replacement").
  const nlohmann::json& shortcutChanges() const { return shortcutChanges_; }

  bool recordingShortcut() const { return recording_; }
  void beginShortcutRecording(WebView* sender);
  void finishShortcutRecording(bool cancelled);
  void stopShortcutRecording();
  // Key events of the settings window while recording; true: consumed.
  bool recordShortcutEvent(const LocalEvent& event);

 private:
  nlohmann::json shortcutChanges_ = nlohmann::json::array();
  bool recording_ = false;
};

}  // namespace brindlet
