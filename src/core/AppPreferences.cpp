/*
 * Converts the settings to and from JSON and checks the two shortcuts against each other. fromJson
 * accepts shortcuts that clash, so a caller that needs them usable runs validate() on the result.
 */
#include "AppPreferences.h"

#include "DecodingError.h"
#include "JsonFields.h"
#include "PreferencesError.h"

namespace brindlet {
namespace {

Shortcut shortcutOrDefault(const nlohmann::json& object, const std::string& key,
                           const Shortcut& fallback) {
  const nlohmann::json* member = json_fields::optionalMember(object, key);
  if (member == nullptr) {
    return fallback;
  }
  try {
    return Shortcut::fromJson(*member);
  } catch (const DecodingError& error) {
    // The shortcut's own reader knows only the keys inside it; this adds which of the two
    // shortcuts failed.
    throw error.within(key);
  }
}

}  // namespace

void AppPreferences::validate() const {
  textShortcut.validate();
  openShortcut.validate();
  // Compared last, so an invalid shortcut is reported as such even when both are the same.
  if (textShortcut == openShortcut) {
    throw PreferencesError(PreferencesError::Kind::duplicateShortcut);
  }
}

AppPreferences AppPreferences::fromJson(const nlohmann::json& value) {
  // Has to come first: contains() is false for anything but an object, so an array would be
  // reported as a missing key.
  json_fields::requireObject(value, "");
  // A member present as null still counts as present here.
  if (!value.contains("collectImages") && !value.contains("collectScreenshots")) {
    throw DecodingError::keyNotFound("collectImages", "Missing image intake preference");
  }
  AppPreferences prefs;
  // The legacy name is only consulted when the current one gives no value.
  std::optional<bool> collect = json_fields::optionalBool(value, "collectImages");
  if (!collect) {
    collect = json_fields::optionalBool(value, "collectScreenshots");
  }
  // Still empty when the members present are null: {"collectImages": null} passes the check above
  // and ends as true here.
  prefs.collectImages = collect.value_or(true);
  prefs.textShortcut = shortcutOrDefault(value, "textShortcut", defaultTextShortcut());
  prefs.openShortcut = shortcutOrDefault(value, "openShortcut", Shortcut::open());
  prefs.launchAtLogin = json_fields::optionalBool(value, "launchAtLogin").value_or(false);
  prefs.showInDock = json_fields::optionalBool(value, "showInDock").value_or(true);
  return prefs;
}

nlohmann::json AppPreferences::toJson() const {
  return nlohmann::json{{"collectImages", collectImages},
                        {"textShortcut", textShortcut.toJson()},
                        {"openShortcut", openShortcut.toJson()},
                        {"launchAtLogin", launchAtLogin},
                        {"showInDock", showInDock}};
}

}  // namespace brindlet
