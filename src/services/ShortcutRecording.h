#pragma once

// Recording a new shortcut in the settings window: whether a recording may start, and the
// "shortcutKey" message for each key press and release while it runs. The flow around it
// (unregistering the shortcuts, forwarding the settings window's keys, saving at the end)
// belongs to the application delegate.

#include <functional>
#include <nlohmann/json.hpp>

#include "EventMonitor.h"
#include "SystemError.h"

namespace brindlet {

class ShortcutRecording {
 public:
  static constexpr const char* errorDomain = "Brindlet.Recording";

  // applicationIsActive answers whether one of our windows has the keyboard focus.
  explicit ShortcutRecording(std::function<bool()> applicationIsActive);

  // Set by a successful begin(); the owner clears it whenever a recording ends and at quit.
  bool active = false;

  // Sets `active` when the application is active; otherwise throws the not-active error and
  // leaves `active` as it was.
  void begin();

  // The "shortcutKey" message for a key-down or key-up event.
  nlohmann::json keyMessage(const LocalEvent& event) const;

  // "Brindlet.Recording", code 1, in Chinese when the first preferred language is Chinese.
  static SystemError notActive();

 private:
  std::function<bool()> applicationIsActive_;
};

}  // namespace brindlet
