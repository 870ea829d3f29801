#pragma once

// The state the shell's concerns share, free of any display library. Each concern writes the part
// it owns and reads the others' parts here instead of asking their owners.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CardGeometry.h"
#include "Desktop.h"

namespace brindlet {

class ShellState {
 public:
  // The fan.
  bool expanded() const { return expanded_; }
  bool pinned() const { return pinned_; }
  bool previewing() const { return previewing_; }
  bool composing() const { return composing_; }
  bool dragging() const { return dragging_; }
  // Whether the fan's panel may take the keyboard focus.
  bool keyboardAccess() const { return keyboardAccess_; }
  // The screen the fan last chose; none before the first choice.
  const std::optional<Screen>& currentScreen() const { return currentScreen_; }
  // Edge hover showed the panel and waits for the pointer to stay.
  bool arming() const { return arming_; }
  bool dropArmed() const { return dropArmed_; }
  bool dropHovering() const { return dropHovering_; }
  bool trayOpen() const { return trayOpen_; }
  bool recordingShortcut() const { return recordingShortcut_; }
  // The cards as the fan's page last reported them (page coordinates).
  std::span<const fan::CardHitArea> cardHitAreas() const { return cardHitAreas_; }
  // How the pages look and speak: "glass", "paper" or "graphite"; a supported locale.
  const std::string& appearance() const { return appearance_; }
  const std::string& locale() const { return locale_; }
  // The last error reported to the pages, in the locale it was reported in; the pages that
  // become ready later still hear it.
  const std::optional<std::string>& lastError() const { return lastError_; }

  void setExpanded(bool value) { expanded_ = value; }
  void setPinned(bool value) { pinned_ = value; }
  void setPreviewing(bool value) { previewing_ = value; }
  void setComposing(bool value) { composing_ = value; }
  void setDragging(bool value) { dragging_ = value; }
  void setKeyboardAccess(bool value) { keyboardAccess_ = value; }
  void setCurrentScreen(std::optional<Screen> value) { currentScreen_ = std::move(value); }
  void setArming(bool value) { arming_ = value; }
  void setDropArmed(bool value) { dropArmed_ = value; }
  void setDropHovering(bool value) { dropHovering_ = value; }
  void setTrayOpen(bool value) { trayOpen_ = value; }
  void setRecordingShortcut(bool value) { recordingShortcut_ = value; }
  void setCardHitAreas(std::vector<fan::CardHitArea> value) { cardHitAreas_ = std::move(value); }
  void setAppearance(std::string value) { appearance_ = std::move(value); }
  void setLocale(std::string value) { locale_ = std::move(value); }
  void setLastError(std::optional<std::string> value) { lastError_ = std::move(value); }

  // A collapse closes the fan and ends its pin, preview and composing, and its keyboard access.
  void collapse();
  // The dismissal timer may run only for an open fan that nothing holds open.
  bool mayDismiss() const;
  // Edge hover or a drop target still holds the panel up after a collapse.
  bool holdsPanelUp() const { return arming_ || dropArmed_; }

 private:
  bool expanded_ = false;
  bool pinned_ = false;
  bool previewing_ = false;
  bool composing_ = false;
  bool dragging_ = false;
  bool keyboardAccess_ = false;
  std::optional<Screen> currentScreen_;
  bool arming_ = false;
  bool dropArmed_ = false;
  bool dropHovering_ = false;
  bool trayOpen_ = false;
  bool recordingShortcut_ = false;
  std::vector<fan::CardHitArea> cardHitAreas_;
  std::string appearance_ = "glass";
  std::string locale_ = "en";
  std::optional<std::string> lastError_;
};

}  // namespace brindlet
