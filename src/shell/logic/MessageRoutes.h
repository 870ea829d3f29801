#pragma once

// Which concern of the shell performs each accepted message: the one place a reader looks up
// the handler of a message type.

#include "MessageAcceptance.h"

namespace brindlet {

enum class MessageConcern {
  readiness,    // ReadyMessages: "ready"
  fan,          // FanMessages: opening, closing, pinning, composing, the preview's end
  notes,        // NoteMessages: creating, editing, removing and clearing notes
  transfer,     // TransferMessages: preview, copy and drag-out
  floats,       // FloatMessages: floating note windows
  surfaces,     // SurfaceMessages: the cards' report
  interface,    // InterfaceMessages: appearance and locale
  services,     // ServiceMessages: recognition, update check, links, collected selections
  settings,     // SettingsMessages: the settings window
  tray,         // TrayMessages: the status popup and quitting
  preferences,  // PreferenceMessages: saving preferences, shortcut recording
};

// "close" belongs to the popup when the popup sends it and to the settings window otherwise.
MessageConcern concernOf(MessageType type, SenderRole sender);

}  // namespace brindlet
