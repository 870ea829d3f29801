#include "PreferencesReading.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "BoundedJson.h"
#include "JsonFields.h"

namespace brindlet {
namespace {

constexpr const char* kNotABoolean = "not true or false";

class Reader {
 public:
  Reader(const nlohmann::json& document, std::vector<PreferencesFallback>& fallbacks)
      : document_(document), fallbacks_(fallbacks) {}

  // Nothing for a missing or null member, and for a wrong one (which is listed).
  std::optional<bool> boolean(const std::string& member) {
    const nlohmann::json* value = json_fields::optionalMember(document_, member);
    if (value == nullptr) {
      return std::nullopt;
    }
    if (!value->is_boolean()) {
      fallBack(member, kNotABoolean);
      return std::nullopt;
    }
    return value->get<bool>();
  }

  std::optional<Shortcut> shortcut(const std::string& member) {
    const nlohmann::json* value = json_fields::optionalMember(document_, member);
    if (value == nullptr) {
      return std::nullopt;
    }
    Shortcut shortcut;
    try {
      shortcut = Shortcut::fromJson(*value);
    } catch (const std::exception&) {
      fallBack(member, "not a shortcut (a key and four modifier flags)");
      return std::nullopt;
    }
    try {
      shortcut.validate();
    } catch (const std::exception&) {
      fallBack(member, "not a usable shortcut");
      return std::nullopt;
    }
    return shortcut;
  }

  void fallBack(const std::string& member, const std::string& reason) {
    fallbacks_.push_back({member, reason});
  }

 private:
  const nlohmann::json& document_;
  std::vector<PreferencesFallback>& fallbacks_;
};

// The file's object, then a shortcut's object.
constexpr int kLevelsRead = 2;
constexpr std::size_t kMostBytes = 64 * 1024;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) {
    ++at;
  }
  return at;
}

// Past the closing quote of the string that opens at `at`; npos when it never closes.
std::size_t pastString(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

// Where the member value starting at `at` ends: at its ',' or at the object's '}'; npos when
// the text ends first or the brackets do not match up.
std::size_t valueEnd(std::string_view text, std::size_t at) {
  int depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = pastString(text, at);
      if (at == std::string_view::npos) {
        return at;
      }
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) {
        return c == '}' ? at : std::string_view::npos;
      }
      --depth;
    } else if (c == ',' && depth == 0) {
      return at;
    }
    ++at;
  }
  return std::string_view::npos;
}

struct Member {
  std::string name;
  std::string_view value;
};

// The members of an object written as text, each value as it stands; nothing when the text is
// no object or its members cannot be told apart.
std::optional<std::vector<Member>> membersOf(std::string_view text) {
  std::vector<Member> members;
  std::size_t at = skipSpace(text, 0);
  if (at >= text.size() || text[at] != '{') {
    return std::nullopt;
  }
  at = skipSpace(text, at + 1);
  if (at < text.size() && text[at] == '}') {
    return skipSpace(text, at + 1) == text.size() ? std::optional(members) : std::nullopt;
  }
  while (at < text.size() && text[at] == '"') {
    const std::size_t nameEnd = pastString(text, at);
    if (nameEnd == std::string_view::npos) {
      return std::nullopt;
    }
    const auto name = parseBoundedJson(text.substr(at, nameEnd - at), {kMostBytes, 0});
    at = skipSpace(text, nameEnd);
    if (!name || !name->is_string() || at >= text.size() || text[at] != ':') {
      return std::nullopt;
    }
    const std::size_t start = at + 1;
    const std::size_t end = valueEnd(text, start);
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    members.push_back({name->get<std::string>(), text.substr(start, end - start)});
    if (text[end] == '}') {
      return skipSpace(text, end + 1) == text.size() ? std::optional(members) : std::nullopt;
    }
    at = skipSpace(text, end + 1);
  }
  return std::nullopt;
}

}  // namespace

PreferencesReading readPreferences(const nlohmann::json& document, bool legacyCollection) {
  PreferencesReading reading;
  AppPreferences& prefs = reading.value;
  prefs.collectImages = legacyCollection;
  if (!document.is_object()) {
    reading.fallbacks.push_back({"", "not a JSON object"});
    return reading;
  }
  Reader read(document, reading.fallbacks);

  // A member present as null still counts as present here.
  if (!document.contains("collectImages") && !document.contains("collectScreenshots")) {
    read.fallBack("collectImages", "missing");
  } else if (document.contains("collectImages") && !document["collectImages"].is_null()) {
    prefs.collectImages = read.boolean("collectImages").value_or(legacyCollection);
  } else if (document.contains("collectScreenshots") && !document["collectScreenshots"].is_null()) {
    // The legacy name is only consulted when the current one gives no value.
    prefs.collectImages = read.boolean("collectScreenshots").value_or(legacyCollection);
  } else {
    prefs.collectImages = true;
  }

  prefs.textShortcut =
      read.shortcut("textShortcut").value_or(AppPreferences::defaultTextShortcut());
  prefs.openShortcut = read.shortcut("openShortcut").value_or(Shortcut::open());
  if (prefs.textShortcut == prefs.openShortcut) {
    // The text shortcut gives way, unless it already is its default.
    if (prefs.textShortcut != AppPreferences::defaultTextShortcut()) {
      prefs.textShortcut = AppPreferences::defaultTextShortcut();
      read.fallBack("textShortcut", "the same as the open shortcut");
    } else {
      prefs.openShortcut = Shortcut::open();
      read.fallBack("openShortcut", "the same as the text shortcut");
    }
  }

  prefs.launchAtLogin = read.boolean("launchAtLogin").value_or(false);
  prefs.showInDock = read.boolean("showInDock").value_or(true);
  return reading;
}

PreferencesReading readPreferencesText(std::string_view text, bool legacyCollection) {
  if (auto document = parseBoundedJson(text, {kMostBytes, kLevelsRead, /*dropDeeper=*/true})) {
    return readPreferences(*document, legacyCollection);
  }
  const auto members = membersOf(text.size() <= kMostBytes ? text : std::string_view());
  if (!members) {
    PreferencesReading unread;
    unread.value.collectImages = legacyCollection;
    unread.fallbacks.push_back({"", "Not JSON"});
    return unread;
  }
  // Each value on its own: the broken ones are left out, then listed like wrong ones.
  nlohmann::json document = nlohmann::json::object();
  std::vector<std::string> broken;
  for (const auto& member : *members) {
    if (auto value =
            parseBoundedJson(member.value, {kMostBytes, kLevelsRead - 1, /*dropDeeper=*/true})) {
      document[member.name] = std::move(*value);
      std::erase(broken, member.name);
    } else {
      document.erase(member.name);
      broken.push_back(member.name);
    }
  }
  for (const auto& name : broken) {
    // Present but unusable: the member falls back as a wrong one would.
    document[name] = nlohmann::json::array();
  }
  PreferencesReading reading = readPreferences(document, legacyCollection);
  for (auto& fallback : reading.fallbacks) {
    if (std::find(broken.begin(), broken.end(), fallback.member) != broken.end()) {
      fallback.reason = "not a JSON value";
    }
  }
  return reading;
}

}  // namespace brindlet
