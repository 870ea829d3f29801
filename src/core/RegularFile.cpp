/*
 * Checks a path, opens the file found there and reads it under a byte limit. regularFileAt looks
 * without opening and hands on the resolved path; OpenedFile::open repeats the type and size
 * checks on the descriptor, because the file can change between the two steps. After that read()
 * counts down left_, so growth during reading is noticed as well.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace brindlet {
namespace {

using Kind = FileFailure::Kind;

void report(FileFailure* why, Kind kind, std::string reason) {
  if (why != nullptr) {
    *why = FileFailure{kind, std::move(reason)};
  }
}

void reportErrno(FileFailure* why, int code) {
  report(why, code == ENOENT ? Kind::missing : Kind::unreadable, g_strerror(code));
}

std::string largerThan(std::uintmax_t maxBytes) {
  return "Larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

std::optional<RegularFileInfo> regularFileAt(const std::filesystem::path& path, FileFailure* why) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    reportErrno(why, errno);
    return std::nullopt;
  }
  std::filesystem::path resolved = path;
  if (S_ISLNK(status.st_mode)) {
    std::error_code error;
    resolved = std::filesystem::read_symlink(path, error);
    if (error) {
      reportErrno(why, error.value());
      return std::nullopt;
    }
    // A relative target counts from the link's own folder, not from the working directory:
    // /a/settings pointing to b.json gives /a/b.json.
    if (resolved.is_relative()) {
      resolved = path.parent_path() / resolved;
    }
    // lstat again rather than stat: a second link then shows up as a link and fails the
    // regular-file check below.
    if (::lstat(resolved.c_str(), &status) != 0) {
      reportErrno(why, errno);
      return std::nullopt;
    }
  }
  if (!S_ISREG(status.st_mode)) {
    report(why, Kind::notRegularFile, "Not a regular file");
    return std::nullopt;
  }
  return RegularFileInfo{resolved.string(), std::uintmax_t(status.st_size)};
}

// O_NOFOLLOW and O_NONBLOCK: if the file was swapped for a link or a FIFO since it was looked
// at, opening fails or returns at once instead of waiting for a writer.
std::optional<OpenedFile> OpenedFile::open(const RegularFileInfo& file, std::uintmax_t maxBytes,
                                           FileFailure* why) {
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    reportErrno(why, errno);
    return std::nullopt;
  }
  // From here `opened` owns the descriptor, so each early return below closes it.
  OpenedFile opened(fd, maxBytes);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reportErrno(why, errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    report(why, Kind::notRegularFile, "Not a regular file");
    return std::nullopt;
  }
  if (std::uintmax_t(status.st_size) > maxBytes) {
    report(why, Kind::tooLarge, largerThan(maxBytes));
    return std::nullopt;
  }
  // Only a hint for how much room readToEnd reserves; the limit itself is kept by left_.
  opened.measured_ = std::uintmax_t(status.st_size);
  return opened;
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : fd_(other.fd_),
      maxBytes_(other.maxBytes_),
      measured_(other.measured_),
      left_(other.left_),
      failure_(std::move(other.failure_)) {
  // Without this both objects would close the same descriptor, and the second close could hit a
  // file opened since.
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
    // A signal came before any byte was read, so asking again loses nothing.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      reportErrno(&failure_, errno);
      return -1;
    }
    // With left_ at 10 and a larger capacity, 11 bytes are asked for: getting 11 means too large.
    // Getting 10 brings left_ to 0, and the next call asks for one byte, where 0 means the end.
    if (std::uintmax_t(got) > left_) {
      report(&failure_, Kind::tooLarge, largerThan(maxBytes_));
      return -1;
    }
    left_ -= std::uintmax_t(got);
    return got;
  }
}

std::optional<std::string> OpenedFile::readToEnd() {
  // Read to the end, not to the measured size: a file that grew since is noticed.
  std::string contents;
  // Part of the file may already have been taken by read(), hence the smaller of the two. The
  // string still grows when the file turns out longer than measured.
  contents.reserve(std::size_t(std::min(measured_, left_)) + 1);
  std::uint8_t chunk[64 * 1024];
  while (true) {
    const std::ptrdiff_t got = read(chunk, sizeof chunk);
    // What was gathered so far is dropped, so a caller never takes a cut-off file for a whole one.
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return contents;
    }
    contents.append(reinterpret_cast<const char*>(chunk), std::size_t(got));
  }
}

std::optional<std::string> readRegularFile(const RegularFileInfo& file, std::uintmax_t maxBytes) {
  auto opened = OpenedFile::open(file, maxBytes);
  if (!opened) {
    return std::nullopt;
  }
  return opened->readToEnd();
}

}  // namespace brindlet
