#pragma once

// Reading a file someone dropped on us. Only regular files are read: a device, FIFO or socket
// would block the reader or never end. A symbolic link is followed once (a link to a link is
// refused), and the size checked before reading is checked again on the opened file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brindlet::drop {

struct RegularFileInfo {
  std::string path;  // the file itself, the link resolved
  std::uintmax_t size = 0;
};

// Nothing for a missing file, a folder, a device, a FIFO, a socket or a chain of links.
std::optional<RegularFileInfo> regularFileAt(const std::string& path);

// The whole file when it is (still) a regular file of at most maxBytes; nothing otherwise.
std::optional<std::string> readRegularFile(const RegularFileInfo& file, std::uintmax_t maxBytes);

// The file opened for reading in pieces, when it is (still) a regular file of at most maxBytes.
// A reader that only needs its first bytes reads no more than that.
class OpenedFile {
 public:
  static std::optional<OpenedFile> open(const RegularFileInfo& file, std::uintmax_t maxBytes);
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&&) = delete;
  OpenedFile(const OpenedFile&) = delete;
  ~OpenedFile();

  // Up to `capacity` bytes: how many were read, 0 at the end, -1 on an error or once the file
  // has grown past maxBytes.
  std::ptrdiff_t read(std::uint8_t* into, std::size_t capacity);

 private:
  OpenedFile(int fd, std::uintmax_t left) : fd_(fd), left_(left) {}
  int fd_;
  std::uintmax_t left_;
};

}  // namespace brindlet::drop
