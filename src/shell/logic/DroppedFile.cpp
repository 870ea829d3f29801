#include "DroppedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace brindlet::drop {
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

}  // namespace

std::optional<RegularFileInfo> regularFileAt(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  std::string resolved = path;
  if (S_ISLNK(status.st_mode)) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) {
      return std::nullopt;
    }
    if (target.is_relative()) {
      target = std::filesystem::path(path).parent_path() / target;
    }
    resolved = target.string();
    if (::lstat(resolved.c_str(), &status) != 0) {
      return std::nullopt;
    }
  }
  if (!S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return RegularFileInfo{resolved, std::uintmax_t(status.st_size)};
}

namespace {

// The file opened again, checked to be (still) a regular file of at most maxBytes; -1 if not.
// O_NOFOLLOW and O_NONBLOCK: if the file was swapped for a link or a FIFO since it was looked
// at, opening fails or returns at once instead of waiting for a writer.
int openChecked(const RegularFileInfo& file, std::uintmax_t maxBytes, struct stat& status) {
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    return -1;
  }
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      std::uintmax_t(status.st_size) > maxBytes) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<OpenedFile> OpenedFile::open(const RegularFileInfo& file, std::uintmax_t maxBytes) {
  struct stat status {};
  const int fd = openChecked(file, maxBytes, status);
  if (fd < 0) {
    return std::nullopt;
  }
  return OpenedFile(fd, maxBytes);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : fd_(other.fd_), left_(other.left_) {
  other.fd_ = -1;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::ptrdiff_t OpenedFile::read(std::uint8_t* into, std::size_t capacity) {
  while (true) {
    // One byte past the limit tells a file that grew from one that ends there.
    const std::size_t asked = std::size_t(std::min<std::uintmax_t>(capacity, left_ + 1));
    const ssize_t got = ::read(fd_, into, asked);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 || std::uintmax_t(got) > left_) {
      return -1;
    }
    left_ -= std::uintmax_t(got);
    return got;
  }
}

std::optional<std::string> readRegularFile(const RegularFileInfo& file, std::uintmax_t maxBytes) {
  struct stat status {};
  FileDescriptor fd(openChecked(file, maxBytes, status));
  if (fd.get() < 0) {
    return std::nullopt;
  }
  std::string contents;
  contents.resize(std::size_t(status.st_size));
  std::size_t filled = 0;
  while (filled < contents.size()) {
    ssize_t got = ::read(fd.get(), contents.data() + filled, contents.size() - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      break;  // shrank while we read: keep what is there
    }
    filled += std::size_t(got);
  }
  contents.resize(filled);
  return contents;
}

}  // namespace brindlet::drop
