#pragma once

// The session folders under the sessions root: one per running copy, held for the run by an
// advisory lock on the folder, so that another copy sharing the home (a second display, a
// remote session) never purges a folder that is still in use.

#include <filesystem>

namespace brindlet {

class HeldSessionFolder {
 public:
  // Makes a new UUID-named folder under `root` (which must exist) and holds it. Throws
  // SystemError when no folder can be made there, or `root` is a symbolic link.
  static HeldSessionFolder create(const std::filesystem::path& root);

  HeldSessionFolder() = default;
  HeldSessionFolder(HeldSessionFolder&& other) noexcept;
  HeldSessionFolder& operator=(HeldSessionFolder&& other) noexcept;
  HeldSessionFolder(const HeldSessionFolder&) = delete;
  HeldSessionFolder& operator=(const HeldSessionFolder&) = delete;
  // Lets go of the folder; it stays on disk.
  ~HeldSessionFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Deletes the UUID-named folders under `root` that no copy holds; a folder whose lock cannot
// be taken (held, or a file system without locks) stays. Links are never followed: a link is
// deleted as a link, never what it points at. Throws SystemError when `root` cannot be listed
// or is itself a symbolic link (nothing is deleted then).
void purgeUnheldSessionFolders(const std::filesystem::path& root);

// Deletes the folder and everything in it without following links; failures are ignored.
void removeFolderTree(const std::filesystem::path& folder);

}  // namespace brindlet
