#pragma once

// The state the shell's concerns share, free of any display library. Each concern writes the part
// it owns, through its writer, and reads the others' parts here instead of asking their owners.

#include <optional>
#include <span>
#include <string>
#include <utility>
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

  // Each field has one writer, held by the concern that owns the field: the delegate makes each
  // writer once and hands it to its owner; every other concern reads through a const reference.
  class Writer {
   public:
    const ShellState& state() const { return state_; }

   protected:
    explicit Writer(ShellState& state) : state_(state) {}
    ShellState& state_;
  };
  // The fan: open, pinned, previewing, composing, its keyboard access and its screen.
  class FanWriter : public Writer {
   public:
    explicit FanWriter(ShellState& state) : Writer(state) {}
    void setExpanded(bool value) { state_.expanded_ = value; }
    void setPinned(bool value) { state_.pinned_ = value; }
    void setPreviewing(bool value) { state_.previewing_ = value; }
    void setComposing(bool value) { state_.composing_ = value; }
    void setKeyboardAccess(bool value) { state_.keyboardAccess_ = value; }
    void setCurrentScreen(std::optional<Screen> value) { state_.currentScreen_ = std::move(value); }
    // A collapse closes the fan and ends its pin, preview and composing, and its keyboard access.
    void collapse();
  };
  // A card dragged out (the note transfer).
  class DragWriter : public Writer {
   public:
    explicit DragWriter(ShellState& state) : Writer(state) {}
    void setDragging(bool value) { state_.dragging_ = value; }
  };
  // Edge hover (the pointer tracking).
  class ArmingWriter : public Writer {
   public:
    explicit ArmingWriter(ShellState& state) : Writer(state) {}
    void setArming(bool value) { state_.arming_ = value; }
  };
  // The drop target (the drops).
  class DropWriter : public Writer {
   public:
    explicit DropWriter(ShellState& state) : Writer(state) {}
    void setDropArmed(bool value) { state_.dropArmed_ = value; }
    void setDropHovering(bool value) { state_.dropHovering_ = value; }
  };
  // The status popup (the tray).
  class TrayWriter : public Writer {
   public:
    explicit TrayWriter(ShellState& state) : Writer(state) {}
    void setTrayOpen(bool value) { state_.trayOpen_ = value; }
  };
  // Shortcut recording (the preferences editing).
  class RecordingWriter : public Writer {
   public:
    explicit RecordingWriter(ShellState& state) : Writer(state) {}
    void setRecordingShortcut(bool value) { state_.recordingShortcut_ = value; }
  };
  // The cards the fan's page reported (the card surfaces).
  class CardAreasWriter : public Writer {
   public:
    explicit CardAreasWriter(ShellState& state) : Writer(state) {}
    void setCardHitAreas(std::vector<fan::CardHitArea> value) {
      state_.cardHitAreas_ = std::move(value);
    }
  };
  // How the pages look and speak (the presentation).
  class PresentationWriter : public Writer {
   public:
    explicit PresentationWriter(ShellState& state) : Writer(state) {}
    void setAppearance(std::string value) { state_.appearance_ = std::move(value); }
    void setLocale(std::string value) { state_.locale_ = std::move(value); }
  };
  // The last error reported to the pages (the bridge).
  class ErrorWriter : public Writer {
   public:
    explicit ErrorWriter(ShellState& state) : Writer(state) {}
    void setLastError(std::optional<std::string> value) { state_.lastError_ = std::move(value); }
  };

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
