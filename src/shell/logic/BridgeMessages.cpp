/*
 * Builds the JSON that the interface page receives; apart from the bare note of noteJson, each
 * message carries a "type" member. Messages with notes are assembled as text in one growing
 * string: the small fields go through a json object, then appendWithMember reopens that object's
 * text and adds the large member by hand. A preview is copied in as the JSON text it already is,
 * so it is neither parsed nor escaped again. The remaining messages are returned as json values,
 * left to the caller to serialise. No state is kept between calls.
 */
#include "BridgeMessages.h"

#include <functional>
#include <string_view>

namespace brindlet {

using nlohmann::json;

namespace {

// ASCII only (other characters escaped): WebKit takes an ASCII message in without converting it,
// and one character beyond ASCII makes it convert the whole message, previews and all.
std::string textOf(const json& value) {
  // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw, so
  // a title with a broken byte still gives a message.
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

// `object` as JSON text followed by one more member, whose value `appendValue` writes as JSON
// text, all appended to `out` (one buffer for a whole message, previews included).
void appendWithMember(std::string& out, const json& object, std::string_view key,
                      const std::function<void(std::string&)>& appendValue) {
  // The value must be a JSON object, since its last character is cut off as the brace, and must
  // not hold the key already, or the member would appear twice.
  const std::string head = textOf(object);
  out.append(head, 0, head.size() - 1);  // without its closing brace
  // An empty object dumps as {}, size 2, and takes no comma; {"a":1} is longer and needs one
  // before the new member.
  if (head.size() > 2) {
    out += ',';
  }
  out += '"';
  out += key;  // a plain name
  out += "\":";
  appendValue(out);
  out += '}';
}

json noteFields(const NoteSummary& note) {
  // Optional fields are added only when set, so an unset one is a missing member and not null. The
  // preview is left out here because appendNote splices it in.
  json object{{"id", note.id}, {"kind", note.kind}, {"title", note.title}};
  if (note.width) {
    object["width"] = *note.width;
  }
  if (note.height) {
    object["height"] = *note.height;
  }
  if (note.text) {
    object["text"] = *note.text;
  }
  return object;
}

void appendNote(std::string& out, const NoteSummary& note) {
  if (!note.preview) {
    out += textOf(noteFields(note));
    return;
  }
  // The preview's text must be complete JSON by itself, quotes included, as it goes in unescaped.
  appendWithMember(out, noteFields(note), "preview",
                   [&](std::string& into) { into += note.preview->json(); });
}

}  // namespace

std::string noteJson(const NoteSummary& note) {
  std::string text;
  appendNote(text, note);
  return text;
}

std::string stateMessage(const StateFields& fields) {
  // An estimate that only saves reallocations: 512 for the fixed fields, 256 per note, the
  // preview's exact size and the text doubled to leave room for escapes. A note with 1000 bytes of
  // text and a 5000-byte preview adds 256 + 5000 + 2000 = 7256. Emoji escape from 4 bytes to 12
  // characters, so the string may still have to grow.
  std::size_t contents = 512;
  for (const auto& note : fields.items) {
    contents += 256 + (note.preview ? note.preview->json().size() : 0) +
                (note.text ? 2 * note.text->size() : 0);
  }
  std::string text;
  text.reserve(contents);
  appendWithMember(text,
                   json{{"type", "state"},
                        {"locale", fields.locale},
                        {"expanded", fields.expanded},
                        {"reducedMotion", fields.reducedMotion},
                        {"focus", fields.focus},
                        {"pinned", fields.pinned},
                        {"arming", fields.arming},
                        {"appearance", fields.appearance},
                        {"count", fields.count},
                        {"platform", kPagePlatform},
                        {"version", fields.version}},
                   "items", [&](std::string& into) {
                     into += '[';
                     for (std::size_t i = 0; i < fields.items.size(); ++i) {
                       if (i > 0) {
                         into += ',';
                       }
                       appendNote(into, fields.items[i]);
                     }
                     into += ']';
                   });
  return text;
}

json preferencesMessage(const json& value, const json& shortcutChanges,
                        const std::string& version) {
  // Anything but an array, null included, is sent as an empty array, so the member has one type.
  return json{{"type", "preferences"},
              {"value", value},
              {"platform", kPagePlatform},
              {"shortcutChanges", shortcutChanges.is_array() ? shortcutChanges : json::array()},
              {"version", version}};
}

json errorMessage(const std::string& text) {
  return json{{"type", "error"}, {"message", text}};
}

json dropTargetMessage(bool active) {
  return json{{"type", "dropTarget"}, {"active", active}};
}

json pointerMessage(const std::optional<Point>& point) {
  // Both coordinates stay present as null, which keeps "no pointer" distinct from the position 0,
  // 0.
  if (!point) {
    return json{{"type", "pointer"}, {"x", nullptr}, {"y", nullptr}};
  }
  return json{{"type", "pointer"}, {"x", point->x}, {"y", point->y}};
}

json popupClosedMessage() {
  return json{{"type", "popupClosed"}};
}

json previewImageMessage(const std::string& id, const std::string& src) {
  return json{{"type", "previewImage"}, {"id", id}, {"src", src}};
}

std::string floatNoteMessage(const NoteSummary& note, const std::string& appearance,
                             const std::string& locale, bool reducedMotion, double opacity) {
  std::string text;
  appendWithMember(text,
                   json{{"type", "floatNote"},
                        {"appearance", appearance},
                        {"locale", locale},
                        {"reducedMotion", reducedMotion},
                        {"platform", kPagePlatform},
                        {"opacity", opacity}},
                   "item", [&](std::string& into) { appendNote(into, note); });
  return text;
}

json ocrResultMessage(const std::string& id, const std::string& text,
                      const std::optional<std::string>& error) {
  // An error wins over the text: "text" is then sent empty but still present, while "error" exists
  // only on failure.
  json message{{"type", "ocrResult"}, {"id", id}, {"text", error ? std::string() : text}};
  if (error) {
    message["error"] = *error;
  }
  return message;
}

json updateStatusMessage(const UpdateStatus& value) {
  json object{{"status", value.status}, {"currentVersion", value.currentVersion}};
  if (value.latestVersion) {
    object["latestVersion"] = *value.latestVersion;
  }
  if (value.releaseUrl) {
    object["releaseUrl"] = *value.releaseUrl;
  }
  if (value.message) {
    object["message"] = *value.message;
  }
  return json{{"type", "updateStatus"}, {"value", std::move(object)}};
}

json copiedMessage(const std::string& id) {
  return json{{"type", "copied"}, {"id", id}};
}

json recordingReadyMessage() {
  return json{{"type", "recordingReady"}};
}

json recordingCancelledMessage() {
  return json{{"type", "recordingCancelled"}};
}

json shortcutKeyMessage(const ShortcutKeyFields& key) {
  return json{{"type", "shortcutKey"}, {"code", key.code},       {"key", key.code},
              {"down", key.down},      {"control", key.control}, {"alt", key.alt},
              {"shift", key.shift},    {"meta", key.meta},       {"repeat", key.repeat}};
}

}  // namespace brindlet
