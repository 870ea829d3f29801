/*
 * Keeps one rule: path_ is non-empty exactly while this holder owns a fully written temporary
 * file. write() sets it as its last step, and commitAs() or discard() clears it. Failures travel
 * as errno values until throwWriteError() turns one into an exception.
 */
#include "PendingFile.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "SystemError.h"

namespace brindlet {
namespace {

int writeAll(int fd, std::string_view bytes) {
  // write() may take fewer bytes than asked: if 4 of 10 are written, the next round passes the
  // remaining 6.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(std::size_t(written));
  }
  return 0;
}

}  // namespace

// exchange leaves the source empty for certain, so its destructor cannot delete the file that now
// belongs here.
PendingFile::PendingFile(PendingFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PendingFile::~PendingFile() {
  discard();
}

void PendingFile::discard() {
  if (!path_.empty()) {
    g_unlink(path_.c_str());
    path_.clear();
  }
}

int PendingFile::write(const std::filesystem::path& folder, std::string_view bytes, int mode,
                       bool sync) {
  discard();
  // A rename works only within one file system, hence the target's own folder.
  std::string name = (folder / ".pending-XXXXXX").string();
  const int fd = g_mkstemp_full(name.data(), O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    return errno;
  }
  int failure = writeAll(fd, bytes);
  if (failure == 0 && sync && ::fsync(fd) != 0) {
    failure = errno;
  }
  // Closes even after a failure to release the descriptor, but keeps the first error as the one
  // reported.
  if (::close(fd) != 0 && failure == 0) {
    failure = errno;
  }
  if (failure != 0) {
    g_unlink(name.c_str());
    return failure;
  }
  path_ = name;
  return 0;
}

int PendingFile::commitAs(const std::filesystem::path& target) {
  if (path_.empty()) {
    return ENOENT;
  }
  // On failure path_ stays set, so the caller can try again or let the destructor delete the file.
  if (g_rename(path_.c_str(), target.c_str()) != 0) {
    return errno;
  }
  path_.clear();
  return 0;
}

void throwWriteError(int code, const std::filesystem::path& target) {
  throw SystemError(g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(code),
                    "Failed to write file “" + target.string() + "”: " + g_strerror(code));
}

}  // namespace brindlet
