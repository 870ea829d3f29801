#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindlet {

// Which of our pages posted a message. The caller maps the sending web view to a role and drops
// messages from sub-frames and from views it does not know before asking here.
enum class SenderRole { fan, settings, popup, floatNote };

// Every message type a page may post; messageTypeName() gives its exact "type" text.
enum class MessageType {
  ready,
  collapse,
  closePreview,
  beginCompose,
  endCompose,
  createText,
  updateText,
  copyText,
  collectText,
  dragText,
  preview,
  ocr,
  floatNote,  // "float"
  closeFloat,
  moveFloat,
  resizeFloat,
  setFloatOpacity,
  checkUpdates,
  openUrl,
  pin,
  unpin,
  openPreferences,
  quit,
  setAppearance,
  setLocale,
  clearNotes,
  surfaces,
  moveWindow,
  close,
  savePreferences,
  beginShortcutRecording,
  endShortcutRecording,
  minimizePreferences,
  resizePreferences,
  copy,
  remove,
  drag,
};

std::string_view messageTypeName(MessageType type);

// The shortcut a "savePreferences" says is being edited.
enum class EditingShortcut { none, text, open };

// What the receiver knows beyond the message itself.
struct AcceptContext {
  bool recordingShortcut = false;
  // The supported locales; "setLocale" must name one of them.
  std::span<const std::string> locales;
};

// A message that passed every check. Only the fields its type carries are filled.
struct AcceptedMessage {
  MessageType type{};
  std::string id;              // note id
  std::string text;            // note or selection text
  std::string url;             // "openUrl"
  std::string value;           // "setAppearance", "setLocale"
  double delta = 0;            // "resizeFloat"
  double opacity = 0;          // "setFloatOpacity"
  double height = 0;           // "resizePreferences"
  nlohmann::json surfaces;     // "surfaces": a list of objects
  nlohmann::json preferences;  // "savePreferences": the raw "value", decoded by the caller
  EditingShortcut editingShortcut = EditingShortcut::none;
};

// Checks a message body against the receiver's table. Nothing is returned (and nothing should
// happen) when the body is not an object, has no string "type", names an unknown type, comes
// from a sender that may not post it, or has a field that is missing, mistyped or out of range.
std::optional<AcceptedMessage> acceptMessage(const nlohmann::json& body, SenderRole sender,
                                             const AcceptContext& context);

}  // namespace brindlet
