#pragma once

// Reading a file someone dropped on us. Only regular files are read: a device, FIFO or socket
// would block the reader or never end. A symbolic link is followed once (a link to a link is
// refused), and the size checked before reading is checked again on the opened file.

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

}  // namespace brindlet::drop
