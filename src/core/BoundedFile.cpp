#include "BoundedFile.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace brindlet {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

BoundedFile failed(BoundedFile::Failure failure, std::string reason) {
  return BoundedFile{std::nullopt, failure, std::move(reason)};
}

BoundedFile failedWithErrno(int code) {
  return failed(code == ENOENT ? BoundedFile::Failure::missing : BoundedFile::Failure::unreadable,
                g_strerror(code));
}

// The file a path names, a symbolic link followed once.
std::optional<std::filesystem::path> followOneLink(const std::filesystem::path& path,
                                                   struct stat& status, int& errorCode) {
  if (::lstat(path.c_str(), &status) != 0) {
    errorCode = errno;
    return std::nullopt;
  }
  if (!S_ISLNK(status.st_mode)) {
    return path;
  }
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink(path, error);
  if (error) {
    errorCode = error.value();
    return std::nullopt;
  }
  if (target.is_relative()) {
    target = path.parent_path() / target;
  }
  if (::lstat(target.c_str(), &status) != 0) {
    errorCode = errno;
    return std::nullopt;
  }
  return target;
}

}  // namespace

BoundedFile readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes) {
  struct stat status {};
  int errorCode = 0;
  const auto file = followOneLink(path, status, errorCode);
  if (!file) {
    return failedWithErrno(errorCode);
  }
  if (!S_ISREG(status.st_mode)) {
    return failed(BoundedFile::Failure::notRegularFile, "Not a regular file");
  }
  if (std::uintmax_t(status.st_size) > maxBytes) {
    return failed(BoundedFile::Failure::tooLarge,
                  "Larger than " + std::to_string(maxBytes) + " bytes");
  }
  // O_NOFOLLOW and O_NONBLOCK: a file swapped for a link or a FIFO since we looked fails to
  // open or returns at once instead of waiting for a writer.
  FileDescriptor fd(::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    return failedWithErrno(errno);
  }
  if (::fstat(fd.get(), &status) != 0) {
    return failedWithErrno(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return failed(BoundedFile::Failure::notRegularFile, "Not a regular file");
  }
  // Read to the end, not to the measured size: a file that grew since is noticed.
  std::string contents;
  contents.reserve(std::size_t(std::min<std::uintmax_t>(status.st_size, maxBytes)) + 1);
  char chunk[64 * 1024];
  while (true) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return failedWithErrno(errno);
    }
    if (got == 0) {
      break;
    }
    if (contents.size() + std::size_t(got) > maxBytes) {
      return failed(BoundedFile::Failure::tooLarge,
                    "Larger than " + std::to_string(maxBytes) + " bytes");
    }
    contents.append(chunk, std::size_t(got));
  }
  return BoundedFile{std::move(contents), BoundedFile::Failure::none, {}};
}

}  // namespace brindlet
