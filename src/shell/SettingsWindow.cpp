#include "SettingsWindow.h"

#include "Bridge.h"
#include "NotePanel.h"
#include "WebView.h"
#include "WindowFocus.h"

namespace brindlet {

SettingsWindow::SettingsWindow(Bridge& bridge) : bridge_(bridge) {}

SettingsWindow::~SettingsWindow() {
  close();
}

void SettingsWindow::close() {
  if (panel_) {
    panel_->close();
  }
}

WindowIdentity SettingsWindow::window() const {
  return panel_ ? windowIdentity(*panel_) : nullptr;
}

bool SettingsWindow::isKey() const {
  return panel_ && panelHasFocus(*panel_);
}

// The window arrives with the settings work.
void SettingsWindow::openSettings(const std::string&) {}
void SettingsWindow::closeSettings() {}
void SettingsWindow::moveSettingsWindow() {}
void SettingsWindow::minimizePreferences() {}
void SettingsWindow::resizeSettings(double) {}

void SettingsWindow::windowMouseEvent(const LocalEvent& event) {
  if (event.kind == EventKind::leftMouseDown && panel_ && event.window == windowIdentity(*panel_)) {
    mouseDown_ = event;
  }
  if (event.kind == EventKind::leftMouseUp) {
    mouseDown_.reset();
  }
}

}  // namespace brindlet
