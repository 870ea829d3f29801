/*
 * Gates the start of a recording on a focus callback and turns key events into JSON messages.
 * begin() only raises the active flag; keyMessage() neither reads nor changes it, so the caller
 * decides which events to forward.
 */
#include "ShortcutRecording.h"

#include "HotKeyKeys.h"
#include "PreferredLanguage.h"
#include "ShortcutKeyNames.h"

namespace brindlet {

ShortcutRecording::ShortcutRecording(std::function<bool()> applicationIsActive)
    : applicationIsActive_(std::move(applicationIsActive)) {}

SystemError ShortcutRecording::notActive() {
  return SystemError(errorDomain, 1,
                     prefersChineseTexts() ? "请先激活设置窗口，再录入快捷键。"
                                           : "Activate Settings before recording a shortcut.");
}

void ShortcutRecording::begin() {
  // An empty callback counts as inactive; testing it first also keeps the call from throwing
  // std::bad_function_call.
  if (!applicationIsActive_ || !applicationIsActive_()) {
    throw notActive();
  }
  active = true;
}

nlohmann::json ShortcutRecording::keyMessage(const LocalEvent& event) const {
  RecordedKeyStroke stroke;
  // The keysym the modifiers chose, then what the key gives plain and shifted: Shift+1 is
  // still Digit1.
  stroke.keysyms.push_back(event.keyval);
  for (unsigned keysym : keysymsForKeycode(event.keycode)) {
    stroke.keysyms.push_back(keysym);
  }
  // Every kind other than keyDown is reported as a release, so pass only key events.
  stroke.down = event.kind == EventKind::keyDown;
  stroke.control = event.modifiers.control;
  stroke.alt = event.modifiers.alt;
  stroke.shift = event.modifiers.shift;
  stroke.meta = event.modifiers.meta;
  stroke.repeat = event.isRepeat;
  return shortcutKeyMessage(stroke);
}

}  // namespace brindlet
