#pragma once

// The settings window and its page.

#include <memory>
#include <optional>
#include <string>

#include "EventMonitor.h"

namespace brindlet {

class Bridge;
class NotePanel;
class WebView;

class SettingsWindow {
 public:
  explicit SettingsWindow(Bridge& bridge);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;
  ~SettingsWindow();

  WebView* view() const { return view_.get(); }
  // The window, for events; null while there is none.
  WindowIdentity window() const;
  // Whether the window has the keyboard focus.
  bool isKey() const;
  void openSettings(const std::string& mode);
  void closeSettings();
  void moveSettingsWindow();
  void minimizePreferences();
  void resizeSettings(double height);
  // Remembers a mouse-down in the settings window for a window drag; a mouse-up forgets it.
  void windowMouseEvent(const LocalEvent& event);
  void close();

 private:
  Bridge& bridge_;
  std::unique_ptr<NotePanel> panel_;
  std::unique_ptr<WebView> view_;
  std::string mode_;
  std::optional<LocalEvent> mouseDown_;
};

}  // namespace brindlet
