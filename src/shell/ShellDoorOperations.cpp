// The door's operations that belong to one concern each.

#include "AppDelegate.h"

namespace brindlet {

// Needs shell_ to be built, as do the other operations here except applicationDockMenu, which
// tests for it.
void AppDelegate::copy(const InboxItem& note) {
  shell_->transfer.copy(note);
}

void AppDelegate::pinSelection(const std::string& text) {
  shell_->textCollection.pinSelection(text);
}

Pasteboard& AppDelegate::pasteboard() {
  return shell_->clipboard.pasteboard();
}

// The caller gives up ownership of the intake and keeps only the returned reference, which must
// not be used once removeClipboardIntake has emptied the slot.
ClipboardIntake& AppDelegate::installClipboardIntake(std::unique_ptr<ClipboardIntake> intake) {
  return shell_->clipboard.installClipboardIntake(std::move(intake));
}

void AppDelegate::removeClipboardIntake() {
  shell_->clipboard.removeClipboardIntake();
}

std::optional<std::vector<MenuItem>> AppDelegate::applicationDockMenu() const {
  // None before the preferences exist.
  if (!shell_) {
    return std::nullopt;
  }
  return shell_->menuActions.applicationDockMenu();
}

void AppDelegate::openPreferences() {
  shell_->menuActions.openPreferences();
}

}  // namespace brindlet
