#pragma once

#include <filesystem>

namespace brindlet {

// Where this run keeps its sessions and preferences: the user's data folder, or for a run with a
// folder of its own a fresh "Brindlet-Smoke-<UUID>" folder (upper-case UUID) in the temporary
// folder.
std::filesystem::path chooseDataRoot(bool ownFolder, const std::filesystem::path& userDataRoot,
                                     const std::filesystem::path& temporaryDirectory);

}  // namespace brindlet
