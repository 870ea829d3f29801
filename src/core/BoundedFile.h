#pragma once

// A whole file we did not write ourselves, read as RegularFile.h reads: regular files only (one
// symbolic link followed), never more than a cap.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "RegularFile.h"

namespace brindlet {

struct BoundedFile {
  using Failure = FileFailure::Kind;

  std::optional<std::string> bytes;  // the whole file, when it was read
  Failure failure = Failure::none;
  // Why, in words: the system's reason, or what the file is instead.
  std::string reason;
};

// The whole file when it is a regular file of at most maxBytes.
BoundedFile readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace brindlet
