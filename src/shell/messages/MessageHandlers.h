/*
 * Maps each message concern to the handler that performs it. The struct holds references only: it
 * owns no handler, and the handlers must outlive it and its copies.
 */
#pragma once

#include "MessageHandler.h"
#include "MessageRoutes.h"

namespace brindlet {

// The handler of each concern (see MessageRoutes.h), given to the dispatch once.
struct MessageHandlers {
  MessageHandler& readiness;
  MessageHandler& fan;
  MessageHandler& notes;
  MessageHandler& transfer;
  MessageHandler& floats;
  MessageHandler& surfaces;
  MessageHandler& interface;
  MessageHandler& services;
  MessageHandler& settings;
  MessageHandler& tray;
  MessageHandler& preferences;

  // Const here covers the struct alone; the handler returned can still be changed.
  MessageHandler& of(MessageConcern concern) const {
    using C = MessageConcern;
    switch (concern) {
      case C::readiness:
        return readiness;
      case C::fan:
        return fan;
      case C::notes:
        return notes;
      case C::transfer:
        return transfer;
      case C::floats:
        return floats;
      case C::surfaces:
        return surfaces;
      case C::interface:
        return interface;
      case C::services:
        return services;
      case C::settings:
        return settings;
      case C::tray:
        return tray;
      case C::preferences:
        return preferences;
    }
    // Reached only for a value outside the listed cases. Without a default label, a compiler that
    // checks enum switches can point out a concern added without its case.
    return readiness;
  }
};

}  // namespace brindlet
