#pragma once

// The error of a file that could not be read, in the form GLib's file functions give it.

#include <filesystem>
#include <string>

#include "RegularFile.h"
#include "SystemError.h"

namespace brindlet {

// Domain "g-file-error-quark" with the matching GFileError code, and the message
// "Failed to read file “<file>”: <reason>".
SystemError fileReadError(const std::filesystem::path& file, const FileFailure& failure);

}  // namespace brindlet
