#pragma once

// Notes carried over an update: an updater writes them into UpdateHandoffs/<UUID>/ under the
// data root (manifest.json, a JSON array of file names, oldest first, plus the listed .txt and
// .png files) and names that folder with --restore-session when it starts the new version.

#include <filesystem>
#include <optional>
#include <string>

#include "SessionStore.h"

namespace brindlet {

struct HandoffTarget {
  // The display of the screen the notes are given (the current screen's).
  std::string display;
  // The title of restored image notes.
  std::string imageTitle;
};

// Imports the notes the hand-off folder lists into `store`, in order. Returns the folder to
// delete after a clean run; nothing when there is no folder path, or the folder is not a
// UUID-named direct child of <dataRoot>/UpdateHandoffs (both compared with symbolic links
// resolved). Only regular files are read (one symbolic link followed). Throws on a missing,
// malformed or oversized manifest (over 64 KiB or nested deeper than 8), a listed name that is
// not a bare file name in the folder or has an extension other than "txt" or "png"
// (StoreError::invalidImage), an unreadable, non-regular or non-UTF-8 file, a text note over
// the store's text limit (StoreError::invalidText, unread), a picture over 100 MiB
// (StoreError::invalidImage, unread), and any note-store error; notes added before the failure
// stay in the store.
std::optional<std::filesystem::path> restoreUpdateHandoff(
    const std::filesystem::path& dataRoot, const std::optional<std::string>& folderPath,
    SessionStore& store, const HandoffTarget& target);

// Deletes a restored hand-off folder with everything in it; failures are ignored.
void removeRestoredHandoff(const std::filesystem::path& folder);

}  // namespace brindlet
