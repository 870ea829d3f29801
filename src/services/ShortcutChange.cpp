#include "ShortcutChange.h"

#include "DecodingError.h"
#include "JsonFields.h"

namespace brindlet {

std::string shortcutTargetName(ShortcutTarget target) {
  return target == ShortcutTarget::text ? "text" : "open";
}

std::optional<ShortcutTarget> shortcutTargetFromName(const std::string& name) {
  if (name == "text") {
    return ShortcutTarget::text;
  }
  if (name == "open") {
    return ShortcutTarget::open;
  }
  return std::nullopt;
}

nlohmann::json ShortcutChange::toJson() const {
  return nlohmann::json{{"target", shortcutTargetName(target)},
                        {"requested", requested.toJson()},
                        {"replacement", replacement.toJson()}};
}

ShortcutChange ShortcutChange::fromJson(const nlohmann::json& value) {
  json_fields::requireObject(value, "");
  const std::string targetName = json_fields::requiredString(value, "target");
  const auto target = shortcutTargetFromName(targetName);
  if (!target) {
    throw DecodingError::dataCorrupted("Unknown shortcut target \"" + targetName + "\".");
  }
  auto member = [&value](const char* key) {
    if (!value.contains(key)) {
      throw DecodingError::keyNotFound(key, "No value for \"" + std::string(key) + "\".");
    }
    try {
      return Shortcut::fromJson(value.at(key));
    } catch (const DecodingError& error) {
      throw error.within(key);
    }
  };
  return ShortcutChange{*target, member("requested"), member("replacement")};
}

nlohmann::json shortcutChangesToJson(const std::vector<ShortcutChange>& changes) {
  nlohmann::json list = nlohmann::json::array();
  for (const ShortcutChange& change : changes) {
    list.push_back(change.toJson());
  }
  return list;
}

}  // namespace brindlet
