/*
 * Converts shortcut changes to and from JSON and merges the list of changes already kept with the
 * ones a new resolution reports. Both merges build a new list: surviving kept entries first, in
 * their old order, then all the fresh ones. They differ in what makes a kept entry go, and neither
 * modifies its inputs.
 */
#include "ShortcutChange.h"

#include <algorithm>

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
  // Reads one nested shortcut. The presence check comes first because at() on a missing key would
  // throw the JSON library's own exception instead of a DecodingError.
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
  // Braced initialisation runs left to right, so when both members are bad the error is about
  // "requested".
  return ShortcutChange{*target, member("requested"), member("replacement")};
}

namespace {

bool reports(const std::vector<ShortcutChange>& changes, ShortcutTarget target) {
  return std::any_of(changes.begin(), changes.end(),
                     [target](const ShortcutChange& change) { return change.target == target; });
}

const Shortcut& shortcutFor(const AppPreferences& prefs, ShortcutTarget target) {
  return target == ShortcutTarget::text ? prefs.textShortcut : prefs.openShortcut;
}

}  // namespace

// With kept entries for text and open and a fresh one for open, the result is the old text entry
// followed by the fresh open one. An empty fresh list leaves the kept entries as they were.
std::vector<ShortcutChange> mergeRecheckedChanges(const std::vector<ShortcutChange>& kept,
                                                  const std::vector<ShortcutChange>& fresh) {
  std::vector<ShortcutChange> merged;
  for (const ShortcutChange& change : kept) {
    if (!reports(fresh, change.target)) {
      merged.push_back(change);
    }
  }
  merged.insert(merged.end(), fresh.begin(), fresh.end());
  return merged;
}

std::vector<ShortcutChange> mergeSavedChanges(const std::vector<ShortcutChange>& kept,
                                              const std::vector<ShortcutChange>& fresh,
                                              std::optional<ShortcutTarget> editing,
                                              const AppPreferences& requested,
                                              const AppPreferences& old) {
  std::vector<ShortcutChange> merged;
  for (const ShortcutChange& change : kept) {
    // When nothing is being edited, the empty optional equals no target, so this is false for each
    // entry.
    const bool edited = editing == change.target;
    // Compares what was asked for with the old preferences, not with the entry's own requested or
    // replacement shortcut.
    const bool touched = shortcutFor(requested, change.target) != shortcutFor(old, change.target);
    if (!edited && !touched && !reports(fresh, change.target)) {
      merged.push_back(change);
    }
  }
  merged.insert(merged.end(), fresh.begin(), fresh.end());
  return merged;
}

nlohmann::json shortcutChangesToJson(const std::vector<ShortcutChange>& changes) {
  // Created as an array explicitly, so that no changes give [] rather than null.
  nlohmann::json list = nlohmann::json::array();
  for (const ShortcutChange& change : changes) {
    list.push_back(change.toJson());
  }
  return list;
}

std::vector<ShortcutChange> shortcutChangesFromJson(const nlohmann::json& list) {
  if (!list.is_array()) {
    throw DecodingError::typeMismatch("", "a list");
  }
  std::vector<ShortcutChange> changes;
  for (const nlohmann::json& item : list) {
    // One malformed item throws out of the loop, so the caller never gets a partial list.
    changes.push_back(ShortcutChange::fromJson(item));
  }
  return changes;
}

}  // namespace brindlet
