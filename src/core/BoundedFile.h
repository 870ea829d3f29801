#pragma once

// Reading a file we did not write ourselves, without letting it decide how long we wait or how
// much we hold: regular files only (one symbolic link is followed, as a user's dotfiles often
// are), never more than a cap. A FIFO or device would block the reader or never end.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace brindlet {

struct BoundedFile {
  enum class Failure { none, missing, notRegularFile, tooLarge, unreadable };

  std::optional<std::string> bytes;  // the whole file, when it was read
  Failure failure = Failure::none;
  // Why, in words: the system's reason, or what the file is instead.
  std::string reason;
};

// The whole file when it is a regular file of at most maxBytes.
BoundedFile readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace brindlet
