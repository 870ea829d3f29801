#include "SessionFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "SystemError.h"
#include "Uuid.h"

namespace brindlet {
namespace {

// The usual mode, narrowed by the user's umask: notes are handed to other applications as files.
constexpr int kFolderMode = 0777;
// A fresh name is tried again only when another copy's purge took the folder in the instant
// between making and holding it.
constexpr int kCreateAttempts = 4;
// Session folders hold files only; anything nested deeper than this is left where it is.
constexpr int kMaxRemovalDepth = 16;
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

SystemError errnoError(int code, const std::string& action, const std::filesystem::path& path) {
  return SystemError(g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(code),
                     action + " “" + path.string() + "”: " + g_strerror(code));
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The names in an open folder; the descriptor stays open.
std::vector<std::string> namesIn(int folder) {
  std::vector<std::string> names;
  const int listing = ::dup(folder);
  if (listing < 0) {
    return names;
  }
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  return names;
}

// Everything inside `folder`, by names relative to it: a link is unlinked, never entered.
void removeContents(int folder, int depth) {
  for (const auto& name : namesIn(folder)) {
    if (::unlinkat(folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) {
      continue;
    }
    if (depth >= kMaxRemovalDepth) {
      continue;
    }
    Descriptor inner(::openat(folder, name.c_str(), kOpenFolder));
    if (!inner) {
      continue;
    }
    removeContents(inner.get(), depth + 1);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The sessions root itself, never through a link: the purge deletes what it finds there, and a
// link would let it delete UUID-named folders in whatever folder the link points at.
Descriptor openRoot(const std::filesystem::path& root) {
  Descriptor folder(::open(root.c_str(), kOpenFolder));
  if (folder) {
    return folder;
  }
  const int code = errno;
  struct stat entry {};
  if (code == ELOOP || (::lstat(root.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode))) {
    throw SystemError(g_quark_to_string(G_FILE_ERROR), G_FILE_ERROR_LOOP,
                      "Could not use the folder “" + root.string() +
                          "”: it is a symbolic link, and notes are kept only in a folder of "
                          "Brindlet's own");
  }
  throw errnoError(code, "Could not list the folder", root);
}

}  // namespace

HeldSessionFolder HeldSessionFolder::create(const std::filesystem::path& root) {
  const Descriptor rootFolder = openRoot(root);
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string name = newUUID();
    const auto path = root / name;
    if (::mkdirat(rootFolder.get(), name.c_str(), kFolderMode) != 0) {
      lastError = errno;
      if (lastError == EEXIST) {
        continue;
      }
      throw errnoError(lastError, "Could not create the folder", path);
    }
    Descriptor folder(::openat(rootFolder.get(), name.c_str(), kOpenFolder));
    if (!folder) {
      lastError = errno;
      continue;
    }
    // Shared: any lock marks the folder as in use, and a shared one is granted where an
    // exclusive lock on a folder is not. A file system without locks leaves it unmarked;
    // purges there take nothing, since they cannot lock it either.
    if (::flock(folder.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      lastError = EWOULDBLOCK;  // a purge holds it and is deleting it
      continue;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(folder.get(), &held) != 0 ||
        ::fstatat(rootFolder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(held, named)) {
      lastError = ENOENT;  // purged before the lock was ours
      continue;
    }
    HeldSessionFolder result;
    result.path_ = path;
    result.fd_ = folder.release();
    return result;
  }
  throw errnoError(lastError, "Could not create the folder", root / "<session>");
}

HeldSessionFolder::HeldSessionFolder(HeldSessionFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

HeldSessionFolder& HeldSessionFolder::operator=(HeldSessionFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HeldSessionFolder::~HeldSessionFolder() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void purgeUnheldSessionFolders(const std::filesystem::path& root) {
  const Descriptor rootFolder = openRoot(root);
  for (const auto& name : namesIn(rootFolder.get())) {
    if (!isUUID(name)) {
      continue;
    }
    // O_NOFOLLOW: a link named like a session is not a session folder of ours.
    Descriptor folder(::openat(rootFolder.get(), name.c_str(), kOpenFolder));
    if (!folder || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    removeContents(folder.get(), 0);
    ::unlinkat(rootFolder.get(), name.c_str(), AT_REMOVEDIR);
  }
}

void removeFolderTree(const std::filesystem::path& folder) {
  Descriptor opened(::open(folder.c_str(), kOpenFolder));
  if (!opened) {
    return;
  }
  removeContents(opened.get(), 0);
  ::rmdir(folder.c_str());
}

}  // namespace brindlet
