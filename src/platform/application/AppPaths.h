#pragma once

// Folders the application reads and writes.

#include <filesystem>

namespace brindlet {

// The user's data folder plus "Brindlet" (not created here).
std::filesystem::path userDataRoot();
// The temporary folder.
std::filesystem::path temporaryDirectory();
// The running executable (links resolved).
std::filesystem::path executablePath();
// The folder "resources" beside the executable.
std::filesystem::path resourcesDirectory();

}  // namespace brindlet
