#pragma once

#include <nlohmann/json.hpp>

#include "Shortcut.h"

namespace brindlet {

// The user's settings as stored in preferences.json.
struct AppPreferences {
  bool collectImages = true;
  Shortcut textShortcut = defaultTextShortcut();
  Shortcut openShortcut = Shortcut::open();
  bool launchAtLogin = false;
  bool showInDock = true;

  // ⌃⌥T.
  static Shortcut defaultTextShortcut() { return Shortcut{"KeyT", true, true, false, false}; }

  // Both shortcuts valid and different; throws PreferencesError otherwise.
  void validate() const;

  // Throws DecodingError. Reads the legacy "collectScreenshots" as the image-collection flag;
  // missing or null members take their defaults; validation is not part of reading.
  static AppPreferences fromJson(const nlohmann::json& value);
  // The five current members; the legacy name is never written.
  nlohmann::json toJson() const;

  bool operator==(const AppPreferences&) const = default;
};

}  // namespace brindlet
