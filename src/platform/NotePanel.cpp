/*
 * Keeps a panel as plain state with no window behind it: the frame, the keyboard-access flag and
 * the mouse flag are stored by their setters and handed back by their getters. Ordering, title,
 * content and layer calls have no effect.
 */
#include "NotePanel.h"

namespace brindlet {

struct NotePanel::Impl {
  Rect frame;
  bool keyboardAccess = false;
  bool ignoresMouseEvents = false;
};

NotePanel::NotePanel(Rect frame, PanelLevel) : impl_(std::make_unique<Impl>()) {
  impl_->frame = frame;
}
NotePanel::~NotePanel() = default;
void NotePanel::setKeyboardAccess(bool allowed) {
  impl_->keyboardAccess = allowed;
}
bool NotePanel::keyboardAccess() const {
  return impl_->keyboardAccess;
}
void NotePanel::setTitle(const std::string&) {}
void NotePanel::setFrame(Rect frame) {
  impl_->frame = frame;
}
Rect NotePanel::frame() const {
  return impl_->frame;
}
void NotePanel::orderFrontRegardless() {}
void NotePanel::makeKeyAndOrderFront() {}
void NotePanel::orderOut() {}
// Stays false even after makeKeyAndOrderFront, since the ordering calls record nothing.
bool NotePanel::isVisible() const {
  return false;
}
void NotePanel::setIgnoresMouseEvents(bool ignores) {
  impl_->ignoresMouseEvents = ignores;
}
bool NotePanel::ignoresMouseEvents() const {
  return impl_->ignoresMouseEvents;
}
void NotePanel::setContent(WebView*) {}
void NotePanel::addLayer(GtkWidget*, PanelLayer) {}
void NotePanel::removeLayer(GtkWidget*) {}
void NotePanel::close() {}
// Null here, so a caller must test the result before using it.
GtkWidget* NotePanel::window() const {
  return nullptr;
}

}  // namespace brindlet
