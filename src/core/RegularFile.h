#pragma once

// Reading a file we did not write ourselves, without letting it decide how long we wait or how
// much we hold. Only regular files are read: a device, FIFO or socket would block the reader or
// never end. A symbolic link is followed once (a link to a link is refused), as a user's
// dotfiles and dropped aliases often are, and the size checked before reading is checked again
// on the opened file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brindlet {

// Why a file was not read.
struct FileFailure {
  enum class Kind { none, missing, notRegularFile, tooLarge, unreadable };
  Kind kind = Kind::none;
  // The system's reason, or what the file is instead.
  std::string reason;
};

struct RegularFileInfo {
  std::string path;  // the file itself, the link resolved
  std::uintmax_t size = 0;
};

// Nothing for a missing file, a folder, a device, a FIFO, a socket or a chain of links; `why`
// (when given) then says which.
std::optional<RegularFileInfo> regularFileAt(const std::filesystem::path& path,
                                             FileFailure* why = nullptr);

// The file opened for reading in pieces, when it is (still) a regular file of at most maxBytes.
// A reader that only needs its first bytes reads no more than that.
class OpenedFile {
 public:
  static std::optional<OpenedFile> open(const RegularFileInfo& file, std::uintmax_t maxBytes,
                                        FileFailure* why = nullptr);
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&&) = delete;
  OpenedFile(const OpenedFile&) = delete;
  ~OpenedFile();

  // Up to `capacity` bytes: how many were read, 0 at the end, -1 on an error or once the file
  // has grown past maxBytes (failure() says which).
  std::ptrdiff_t read(std::uint8_t* into, std::size_t capacity);
  // What is left of the file, or nothing as soon as read() fails.
  std::optional<std::string> readToEnd();
  const FileFailure& failure() const { return failure_; }

 private:
  OpenedFile(int fd, std::uintmax_t maxBytes) : fd_(fd), maxBytes_(maxBytes), left_(maxBytes) {}
  int fd_;
  std::uintmax_t maxBytes_;
  std::uintmax_t measured_ = 0;  // the size when it was opened
  std::uintmax_t left_;
  FileFailure failure_;
};

// The whole file when it is (still) a regular file of at most maxBytes; nothing otherwise.
std::optional<std::string> readRegularFile(const RegularFileInfo& file, std::uintmax_t maxBytes);

}  // namespace brindlet
