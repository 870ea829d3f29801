#pragma once

// Small files read and written whole.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brindlet {

// The file's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> readFileContents(const std::filesystem::path& path);

// Writes a temporary file and renames it over `path`, so the target is never half-written.
// `mode` is narrowed by the umask. Throws SystemError on failure, naming `path`.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, int mode);

}  // namespace brindlet
