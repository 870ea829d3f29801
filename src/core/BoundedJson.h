#pragma once

// JSON from files we did not write ourselves, parsed only when it is small and shallow: a file
// of 50 MB of "[" must not cost seconds and gigabytes before it is refused.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "BoundedFile.h"

namespace brindlet {

struct JsonLimits {
  std::size_t maxBytes = 64 * 1024;
  // Arrays and objects inside each other.
  int maxDepth = 32;
  // Leave out the arrays and objects nested deeper than maxDepth (they read as absent) instead
  // of refusing the whole document, for readers that look only so deep.
  bool dropDeeper = false;
};

// The value in `text`; nothing when it is not JSON, is longer than maxBytes or nests deeper than
// maxDepth (unless dropDeeper). The parser keeps its own stack: depth costs no recursion.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, const JsonLimits& limits);

struct JsonFile {
  enum class Failure { none, missing, notRegularFile, tooLarge, unreadable, malformed };

  std::optional<nlohmann::json> value;
  Failure failure = Failure::none;
  // Why, in words.
  std::string reason;
};

// Reads the file as readBoundedFile does, then parses it as parseBoundedJson does.
JsonFile readBoundedJsonFile(const std::filesystem::path& path, const JsonLimits& limits);

}  // namespace brindlet
