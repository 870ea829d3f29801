/*
 * Looks up the concern for a message type in a single switch that keeps no state. Only close needs
 * the sender, since its type alone does not tell which window is meant.
 */
#include "MessageRoutes.h"

namespace brindlet {

MessageConcern concernOf(MessageType type, SenderRole sender) {
  using T = MessageType;
  using C = MessageConcern;
  // There is no default label, so compilers that warn about unhandled enumerators can still point
  // out a type without a route.
  switch (type) {
    case T::ready:
      return C::readiness;
    case T::collapse:
    case T::unpin:
    case T::pin:
    case T::closePreview:
    case T::beginCompose:
    case T::endCompose:
      return C::fan;
    case T::createText:
    case T::updateText:
    case T::clearNotes:
    case T::remove:
      return C::notes;
    case T::copyText:
    case T::dragText:
    case T::preview:
    case T::copy:
    case T::drag:
      return C::transfer;
    case T::floatNote:
    case T::closeFloat:
    case T::moveFloat:
    case T::resizeFloat:
    case T::setFloatOpacity:
      return C::floats;
    case T::surfaces:
      return C::surfaces;
    case T::setAppearance:
    case T::setLocale:
      return C::interface;
    case T::ocr:
    case T::checkUpdates:
    case T::openUrl:
    case T::collectText:
      return C::services;
    case T::openPreferences:
    case T::moveWindow:
    case T::minimizePreferences:
    case T::resizePreferences:
      return C::settings;
    case T::close:
      return sender == SenderRole::popup ? C::tray : C::settings;
    case T::quit:
      return C::tray;
    case T::savePreferences:
    case T::beginShortcutRecording:
    case T::endShortcutRecording:
      return C::preferences;
  }
  // Reached only by a value no case names; ending without a return would be undefined behaviour.
  return C::readiness;
}

}  // namespace brindlet
