#pragma once

// The state the shell's concerns share, free of any display library. Each concern writes the part
// it owns and reads the others' parts here instead of asking their owners; observers hear every
// change after it is made.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CardGeometry.h"
#include "Desktop.h"

namespace brindlet {

enum class ShellChange {
  expanded,
  pinned,
  previewing,
  composing,
  dragging,
  keyboardAccess,
  currentScreen,
  arming,
  dropArmed,
  dropHovering,
  trayOpen,
  recordingShortcut,
  cardHitAreas,
  appearance,
  locale,
  lastError,
};

class ShellState {
 public:
  using Observer = std::function<void(const ShellState&, ShellChange)>;

  // Observers are called in the order they were added, once per change of a value.
  void observe(Observer observer) { observers_.push_back(std::move(observer)); }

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

  void setExpanded(bool value) { change(expanded_, value, ShellChange::expanded); }
  void setPinned(bool value) { change(pinned_, value, ShellChange::pinned); }
  void setPreviewing(bool value) { change(previewing_, value, ShellChange::previewing); }
  void setComposing(bool value) { change(composing_, value, ShellChange::composing); }
  void setDragging(bool value) { change(dragging_, value, ShellChange::dragging); }
  void setKeyboardAccess(bool value) {
    change(keyboardAccess_, value, ShellChange::keyboardAccess);
  }
  void setCurrentScreen(std::optional<Screen> value) {
    change(currentScreen_, std::move(value), ShellChange::currentScreen);
  }
  void setArming(bool value) { change(arming_, value, ShellChange::arming); }
  void setDropArmed(bool value) { change(dropArmed_, value, ShellChange::dropArmed); }
  void setDropHovering(bool value) { change(dropHovering_, value, ShellChange::dropHovering); }
  void setTrayOpen(bool value) { change(trayOpen_, value, ShellChange::trayOpen); }
  void setRecordingShortcut(bool value) {
    change(recordingShortcut_, value, ShellChange::recordingShortcut);
  }
  void setCardHitAreas(std::vector<fan::CardHitArea> value) {
    change(cardHitAreas_, std::move(value), ShellChange::cardHitAreas);
  }
  void setAppearance(std::string value) {
    change(appearance_, std::move(value), ShellChange::appearance);
  }
  void setLocale(std::string value) { change(locale_, std::move(value), ShellChange::locale); }
  void setLastError(std::optional<std::string> value) {
    change(lastError_, std::move(value), ShellChange::lastError);
  }

  // A collapse closes the fan and ends its pin, preview and composing, and its keyboard access.
  void collapse();
  // The dismissal timer may run only for an open fan that nothing holds open.
  bool mayDismiss() const;
  // Edge hover or a drop target still holds the panel up after a collapse.
  bool holdsPanelUp() const { return arming_ || dropArmed_; }

 private:
  template <typename Value>
  void change(Value& field, Value value, ShellChange what) {
    if (field == value) {
      return;
    }
    field = std::move(value);
    for (const auto& observer : observers_) {
      observer(*this, what);
    }
  }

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
  std::vector<Observer> observers_;
};

}  // namespace brindlet
