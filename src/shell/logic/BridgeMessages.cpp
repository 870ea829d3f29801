#include "BridgeMessages.h"

namespace brindlet {

using nlohmann::json;

namespace {

// ASCII only (other characters escaped): WebKit takes an ASCII message in without converting it,
// and one character beyond ASCII makes it convert the whole message, previews and all.
std::string textOf(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

// `object` as JSON text with one more member, whose value is JSON text already.
std::string withMember(const json& object, const std::string& key, const std::string& valueJson) {
  std::string text = textOf(object);
  text.pop_back();  // the closing brace
  if (text.size() > 1) {
    text += ',';
  }
  text += textOf(key);
  text += ':';
  text += valueJson;
  text += '}';
  return text;
}

}  // namespace

std::string noteJson(const NoteSummary& note) {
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
  return note.preview ? withMember(object, "preview", note.preview->json()) : textOf(object);
}

std::string stateMessage(const StateFields& fields) {
  std::string items = "[";
  for (const auto& note : fields.items) {
    if (items.size() > 1) {
      items += ',';
    }
    items += noteJson(note);
  }
  items += ']';
  return withMember(json{{"type", "state"},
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
                    "items", items);
}

json preferencesMessage(const json& value, const json& shortcutChanges,
                        const std::string& version) {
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
  if (!point) {
    return json{{"type", "pointer"}, {"x", nullptr}, {"y", nullptr}};
  }
  return json{{"type", "pointer"}, {"x", point->x}, {"y", point->y}};
}

json previewImageMessage(const std::string& id, const std::string& src) {
  return json{{"type", "previewImage"}, {"id", id}, {"src", src}};
}

std::string floatNoteMessage(const NoteSummary& note, const std::string& appearance,
                             const std::string& locale, bool reducedMotion, double opacity) {
  return withMember(json{{"type", "floatNote"},
                         {"appearance", appearance},
                         {"locale", locale},
                         {"reducedMotion", reducedMotion},
                         {"platform", kPagePlatform},
                         {"opacity", opacity}},
                    "item", noteJson(note));
}

json ocrResultMessage(const std::string& id, const std::string& text,
                      const std::optional<std::string>& error) {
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
