#pragma once

#include <filesystem>
#include <optional>

#include "AppPreferences.h"
#include "PreferencesFileError.h"

namespace brindlet {

// Loads the settings once from their file, member by member, and saves them whole and
// atomically when they change.
class PreferencesStore {
 public:
  // Never fails. A missing file gives the default record with collectImages = legacyCollection.
  // Otherwise each member is read on its own (see readPreferences): a wrong one takes its
  // default alone and the others are kept. A file that cannot be read at all (anything but a
  // regular file, one symbolic link followed; over 64 KiB; not JSON) gives the default record.
  // Only two levels of nesting are looked at: deeper content is left out. Nothing is written
  // while loading.
  PreferencesStore(std::filesystem::path url, bool legacyCollection);

  const AppPreferences& value() const { return value_; }
  const std::filesystem::path& url() const { return url_; }
  // What loading could not use, for the pages to show; nothing when the file was missing or
  // read in full.
  const std::optional<PreferencesFileError>& loadError() const { return loadError_; }

  // Throws PreferencesError for an unusable record and SystemError when the folder or the file
  // cannot be written; on any failure the file and value() keep their previous content. The
  // first save over a file that loading could not read in full first keeps that file beside
  // it ("preferences.unreadable.json", then "-2" and so on), and throws rather than lose it.
  void save(const AppPreferences& prefs);

 private:
  std::filesystem::path url_;
  AppPreferences value_;
  std::optional<PreferencesFileError> loadError_;
  bool keepBeforeReplacing_ = false;
};

}  // namespace brindlet
