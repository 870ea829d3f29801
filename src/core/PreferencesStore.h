#pragma once

#include <filesystem>

#include "AppPreferences.h"

namespace brindlet {

// Loads the settings once from their file, falling back to defaults on any problem, and saves
// them whole and atomically when they change.
class PreferencesStore {
 public:
  // Never fails: a missing, unreadable, undecodable or invalid file gives the default record
  // with collectImages = legacyCollection, and so does anything but a regular file (one
  // symbolic link followed), a file over 64 KiB or JSON nested deeper than 32. Nothing is
  // written while loading.
  PreferencesStore(std::filesystem::path url, bool legacyCollection);

  const AppPreferences& value() const { return value_; }
  const std::filesystem::path& url() const { return url_; }

  // Throws PreferencesError for an unusable record and SystemError when the folder or the file
  // cannot be written; on any failure the file and value() keep their previous content.
  void save(const AppPreferences& prefs);

 private:
  std::filesystem::path url_;
  AppPreferences value_;
};

}  // namespace brindlet
