/*
 * Decides whether a page's JSON message may be acted on and copies its declared fields into a
 * typed AcceptedMessage. A static table gives each message type its name, permitted senders and
 * fields. acceptMessage finds the row, checks the sender and the recording state, then passes each
 * field rule to readField, which asks valueFits before store writes through a member pointer. One
 * refused field discards the whole message, while keys the row does not name are ignored.
 */
#include "MessageAcceptance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>
#include <vector>

namespace brindlet {
namespace {

using Json = nlohmann::json;

// One bit per sender role, so a table row holds its set of permitted senders in a single number.
constexpr unsigned kFan = 1u << 0;
constexpr unsigned kSettings = 1u << 1;
constexpr unsigned kPopup = 1u << 2;
constexpr unsigned kFloat = 1u << 3;
constexpr unsigned kAny = kFan | kSettings | kPopup | kFloat;

// Pasteboard and drag texts are bounded so a page cannot push arbitrarily large payloads.
constexpr std::size_t kMaxTextBytes = 65536;
constexpr double kMinPreferencesHeight = 350;
constexpr double kMaxPreferencesHeight = 860;
// normalizeAppearance in LocaleRule.cpp knows the same three names; one added only here would be
// accepted but normalized to "glass" there.
constexpr std::array<std::string_view, 3> kAppearances{"glass", "paper", "graphite"};

// A kind without a case in valueFits is refused there.
enum class FieldKind {
  string,
  boundedText,  // 1 to 65536 UTF-8 bytes, white space counted
  finiteNumber,
  preferencesHeight,
  objectList,
  anyValue,
  appearance,
  locale,
  editingShortcut,  // optional; anything but "text" or "open" means none
};

using Slot = std::variant<std::monostate, std::string AcceptedMessage::*, double AcceptedMessage::*,
                          Json AcceptedMessage::*>;

// Kind and slot must agree, because store converts by the slot's type alone: a numeric kind needs
// a double member. An empty slot stores nothing.
struct FieldRule {
  std::string_view key;
  FieldKind kind;
  Slot slot;
};

// Fields are read in order, and each must be present and fit, except one of kind editingShortcut.
struct TypeRule {
  std::string_view name;
  MessageType type;
  unsigned senders;
  std::vector<FieldRule> fields;
};

const FieldRule kId{"id", FieldKind::string, &AcceptedMessage::id};
const FieldRule kText{"text", FieldKind::string, &AcceptedMessage::text};
// Same key and member as kText, but a stricter check: an empty text passes for "createText" and is
// refused for "copyText".
const FieldRule kBoundedText{"text", FieldKind::boundedText, &AcceptedMessage::text};

const std::vector<TypeRule>& typeTable() {
  using T = MessageType;
  // Built once, on the first call. The names view string literals, so what messageTypeName returns
  // stays valid for the whole run.
  static const std::vector<TypeRule> table{
      {"ready", T::ready, kAny, {}},
      {"collapse", T::collapse, kAny, {}},
      {"closePreview", T::closePreview, kAny, {}},
      {"beginCompose", T::beginCompose, kFan, {}},
      {"endCompose", T::endCompose, kFan, {}},
      {"createText", T::createText, kFan, {kText}},
      {"updateText", T::updateText, kFan, {kId, kText}},
      {"copyText", T::copyText, kAny, {kBoundedText}},
      {"collectText", T::collectText, kFan, {kText}},
      {"dragText", T::dragText, kFan, {kBoundedText}},
      {"preview", T::preview, kFan, {kId}},
      {"ocr", T::ocr, kAny, {kId}},
      {"float", T::floatNote, kAny, {kId}},
      {"closeFloat", T::closeFloat, kAny, {kId}},
      {"moveFloat", T::moveFloat, kAny, {kId}},
      {"resizeFloat",
       T::resizeFloat,
       kAny,
       {kId, {"delta", FieldKind::finiteNumber, &AcceptedMessage::delta}}},
      {"setFloatOpacity",
       T::setFloatOpacity,
       kAny,
       {kId, {"opacity", FieldKind::finiteNumber, &AcceptedMessage::opacity}}},
      {"checkUpdates", T::checkUpdates, kSettings, {}},
      {"openUrl", T::openUrl, kAny, {{"url", FieldKind::string, &AcceptedMessage::url}}},
      {"pin", T::pin, kAny, {}},
      {"unpin", T::unpin, kAny, {}},
      {"openPreferences", T::openPreferences, kAny, {}},
      {"quit", T::quit, kPopup, {}},
      {"setAppearance",
       T::setAppearance,
       kAny,
       {{"value", FieldKind::appearance, &AcceptedMessage::value}}},
      {"setLocale", T::setLocale, kAny, {{"value", FieldKind::locale, &AcceptedMessage::value}}},
      {"clearNotes", T::clearNotes, kAny, {}},
      {"surfaces",
       T::surfaces,
       kFan,
       {{"surfaces", FieldKind::objectList, &AcceptedMessage::surfaces}}},
      {"moveWindow", T::moveWindow, kSettings, {}},
      {"close", T::close, kAny, {}},
      {"savePreferences",
       T::savePreferences,
       kSettings | kPopup,
       {{"value", FieldKind::anyValue, &AcceptedMessage::preferences},
        {"editingShortcut", FieldKind::editingShortcut, {}}}},
      {"beginShortcutRecording", T::beginShortcutRecording, kSettings, {}},
      {"endShortcutRecording", T::endShortcutRecording, kSettings, {}},
      {"minimizePreferences", T::minimizePreferences, kSettings, {}},
      {"resizePreferences",
       T::resizePreferences,
       kSettings,
       {{"height", FieldKind::preferencesHeight, &AcceptedMessage::height}}},
      {"copy", T::copy, kAny, {kId}},
      {"remove", T::remove, kAny, {kId}},
      {"drag", T::drag, kAny, {kId}},
  };
  return table;
}

unsigned senderBit(SenderRole sender) {
  switch (sender) {
    case SenderRole::fan:
      return kFan;
    case SenderRole::settings:
      return kSettings;
    case SenderRole::popup:
      return kPopup;
    case SenderRole::floatNote:
      return kFloat;
  }
  // Reached only by a value outside the enum; no bits match no row, so the message is refused.
  return 0;
}

// Booleans are not numbers here, even though JSON libraries sometimes convert them.
std::optional<double> finiteNumber(const Json& value) {
  if (!value.is_number()) {
    return std::nullopt;
  }
  const double number = value.get<double>();
  // JSON text cannot spell NaN or infinity, but a Json value built in code can hold them.
  if (!std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

bool isObjectList(const Json& value) {
  // An empty list passes, since all_of holds when there is nothing to test.
  return value.is_array() && std::all_of(value.begin(), value.end(),
                                         [](const Json& entry) { return entry.is_object(); });
}

bool isOneOf(const Json& value, auto&& choices) {
  if (!value.is_string()) {
    return false;
  }
  const auto& text = value.get_ref<const std::string&>();
  // The match is exact and case-sensitive: "Glass" is refused. With no choices at all, every value
  // is refused.
  return std::find(std::begin(choices), std::end(choices), text) != std::end(choices);
}

// Whether the value is acceptable for the rule; the caller stores it.
bool valueFits(const Json& value, FieldKind kind, const AcceptContext& context) {
  switch (kind) {
    case FieldKind::string:
      return value.is_string();
    case FieldKind::boundedText: {
      if (!value.is_string()) {
        return false;
      }
      // Bytes are counted, not characters: 30,000 characters of three bytes each make 90,000 and
      // are refused.
      const auto bytes = value.get_ref<const std::string&>().size();
      return bytes >= 1 && bytes <= kMaxTextBytes;
    }
    case FieldKind::finiteNumber:
      return finiteNumber(value).has_value();
    case FieldKind::preferencesHeight: {
      const auto height = finiteNumber(value);
      // Both limits are accepted, so 350 and 860 pass and 349.5 does not. The value is refused
      // rather than clamped.
      return height && *height >= kMinPreferencesHeight && *height <= kMaxPreferencesHeight;
    }
    case FieldKind::objectList:
      return isObjectList(value);
    case FieldKind::anyValue:
      // Even null passes, but the key must exist, because readField refuses a missing one before
      // asking here.
      return true;
    case FieldKind::appearance:
      return isOneOf(value, kAppearances);
    case FieldKind::locale:
      return isOneOf(value, context.locales);
    case FieldKind::editingShortcut:
      return true;
  }
  return false;
}

// A null pointer means the body has no such key.
EditingShortcut editingShortcutOf(const Json* value) {
  if (value == nullptr || !value->is_string()) {
    return EditingShortcut::none;
  }
  const auto& name = value->get_ref<const std::string&>();
  if (name == "text") {
    return EditingShortcut::text;
  }
  if (name == "open") {
    return EditingShortcut::open;
  }
  return EditingShortcut::none;
}

// Call this only after valueFits has accepted the value, because get throws on a mismatched JSON
// type.
void store(const Json& value, const Slot& slot, AcceptedMessage& message) {
  if (const auto* text = std::get_if<std::string AcceptedMessage::*>(&slot)) {
    message.*(*text) = value.get<std::string>();
  } else if (const auto* number = std::get_if<double AcceptedMessage::*>(&slot)) {
    message.*(*number) = value.get<double>();
  } else if (const auto* json = std::get_if<Json AcceptedMessage::*>(&slot)) {
    message.*(*json) = value;
  }
}

bool readField(const Json& body, const FieldRule& rule, const AcceptContext& context,
               AcceptedMessage& message) {
  const auto found = body.find(rule.key);
  const Json* value = found == body.end() ? nullptr : &*found;
  // Settled before the checks, so a missing or malformed shortcut never costs the message: the
  // number 5 here just means none.
  if (rule.kind == FieldKind::editingShortcut) {
    message.editingShortcut = editingShortcutOf(value);
    return true;
  }
  if (value == nullptr || !valueFits(*value, rule.kind, context)) {
    // Fields read earlier are already in the message by now; acceptMessage drops it as a whole.
    return false;
  }
  store(*value, rule.slot, message);
  return true;
}

}  // namespace

std::string_view messageTypeName(MessageType type) {
  for (const auto& rule : typeTable()) {
    if (rule.type == type) {
      return rule.name;
    }
  }
  // A type without a table row has an empty name.
  return {};
}

std::optional<AcceptedMessage> acceptMessage(const Json& body, SenderRole sender,
                                             const AcceptContext& context) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto typeField = body.find("type");
  // The string test must precede get_ref, which throws on any other type.
  if (typeField == body.end() || !typeField->is_string()) {
    return std::nullopt;
  }
  const auto& name = typeField->get_ref<const std::string&>();
  const auto& table = typeTable();
  const auto rule = std::find_if(table.begin(), table.end(),
                                 [&](const TypeRule& entry) { return entry.name == name; });
  // The end test guards the dereference after it. For "quit" from the fan, 4 & 1 is 0, so the
  // message is refused.
  if (rule == table.end() || (rule->senders & senderBit(sender)) == 0) {
    return std::nullopt;
  }
  // A second recording must not start while one is running.
  if (rule->type == MessageType::beginShortcutRecording && context.recordingShortcut) {
    return std::nullopt;
  }
  // Members that no field rule fills keep their defaults, so the receiver must go by type and not
  // by a zero or an empty text.
  AcceptedMessage message;
  message.type = rule->type;
  for (const auto& field : rule->fields) {
    if (!readField(body, field, context, message)) {
      return std::nullopt;
    }
  }
  return message;
}

}  // namespace brindlet
