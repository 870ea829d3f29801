// Fan, pointer and surface operations; filled in concern by concern.

#include "AppDelegate.h"

namespace brindlet {

void AppDelegate::sizePanel() {}
void AppDelegate::collapse() {}
// The answer is false whatever the pointer, buttons or state, so nothing is held open on its
// account.
bool AppDelegate::keepOpenAtPointer() {
  return false;
}
void AppDelegate::pinNotes() {}
void AppDelegate::chooseScreenIfHidden() {}
std::optional<Screen> AppDelegate::activeScreen() const {
  // A screen already recorded for the fan wins; the main screen is asked for only when none is
  // recorded.
  return fan.currentScreen ? fan.currentScreen : Screens::main();
}
// Names no screen, so a caller needs a path for the empty result.
std::optional<Screen> AppDelegate::screenAtPointer() const {
  return std::nullopt;
}
void AppDelegate::handleGlobalEvent(EventKind) {}
bool AppDelegate::handleLocalEvent(const LocalEvent&) {
  return false;
}
void AppDelegate::pointerMoved(const LocalEvent&) {}
void AppDelegate::cancelArming() {}
bool AppDelegate::canReveal(const Screen&) {
  return false;
}
void AppDelegate::updatePointerHitTest(Point) {}
void AppDelegate::updatePointerFeedback(Point) {}
void AppDelegate::updateTrayPointer(Point) {}
void AppDelegate::updateMaterials(const nlohmann::json&) {}

}  // namespace brindlet
