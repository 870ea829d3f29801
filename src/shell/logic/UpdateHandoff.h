#pragma once

// Notes carried over an update: an updater writes them into UpdateHandoffs/<UUID>/ under the
// data root (manifest.json, a JSON array of file names, oldest first, plus the listed .txt and
// .png files) and names that folder with --restore-session when it starts the new version.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ImageLimits.h"
#include "SessionStore.h"

namespace brindlet {

// The most a hand-off may have read while it looks for the notes to keep: as much as the store's
// notes could hold at the most, every one a picture of the largest size taken.
constexpr std::uintmax_t kMostHandoffBytesRead = SessionStore::capacity * kMaxImageBytes;

struct HandoffTarget {
  // The display of the screen the notes are given (the current screen's).
  std::string display;
  // The title of restored image notes.
  std::string imageTitle;
  // Whether a listed picture's bytes decode whole within the pixel budget: a picture that does
  // not is refused (StoreError::invalidImage) before it becomes a note. Must be set.
  std::function<bool(std::string_view png)> isPicture;
  // Asked before each file is read: true (a termination request) ends the import there, with
  // nothing to delete afterwards.
  std::function<bool()> shouldStop;
  // See kMostHandoffBytesRead.
  std::uintmax_t maxBytesRead = kMostHandoffBytesRead;
};

// Imports the notes the hand-off folder lists into `store`, in order, with the store's result:
// files whose notes the store would drop again (a content listed again later, more notes than
// it keeps) are read once for their content hash, newest first, and never written; earlier
// names are only checked. A file is read once however often it is listed (under any name or
// hard link), and those reads stop at `maxBytesRead` in all: a file past it is refused as an
// unreadable one is (a SystemError; the folder stays for a later launch). Returns the folder to
// delete after a clean run; nothing when there
// is no folder path, the folder is not a UUID-named direct child of <dataRoot>/UpdateHandoffs
// (both compared with symbolic links resolved), or `shouldStop` ended the import. Only regular
// files are read (one symbolic link followed). Throws on a missing,
// malformed or oversized manifest (over 64 KiB or nested deeper than 8), a listed name that is
// not a bare file name in the folder or has an extension other than "txt" or "png"
// (StoreError::invalidImage), an unreadable, non-regular or non-UTF-8 file, a text note over
// the store's text limit (StoreError::invalidText, unread), a picture over 100 MiB
// (StoreError::invalidImage, unread), a picture that is not whole (StoreError::invalidImage),
// and any note-store error; notes added before the failure stay in the store.
std::optional<std::filesystem::path> restoreUpdateHandoff(
    const std::filesystem::path& dataRoot, const std::optional<std::string>& folderPath,
    SessionStore& store, const HandoffTarget& target);

// Deletes a restored hand-off folder with everything in it; failures are ignored.
void removeRestoredHandoff(const std::filesystem::path& folder);

}  // namespace brindlet
