// The door's operations that belong to one concern each.

#include "AppDelegate.h"

namespace brindlet {

void AppDelegate::copy(const InboxItem& note) {
  transfer_.copy(note);
}

void AppDelegate::pinSelection(const std::string& text) {
  textCollection_.pinSelection(text);
}

Pasteboard& AppDelegate::pasteboard() {
  return clipboard_.pasteboard();
}

ClipboardIntake& AppDelegate::installClipboardIntake(std::unique_ptr<ClipboardIntake> intake) {
  return clipboard_.installClipboardIntake(std::move(intake));
}

void AppDelegate::removeClipboardIntake() {
  clipboard_.removeClipboardIntake();
}

std::optional<std::vector<MenuItem>> AppDelegate::applicationDockMenu() const {
  return menuActions_.applicationDockMenu();
}

void AppDelegate::openPreferences() {
  menuActions_.openPreferences();
}

}  // namespace brindlet
