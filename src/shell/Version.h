#pragma once

// Who we are: the version, the screens' ids as the pages see them, the brand image.

#include <filesystem>
#include <optional>
#include <string>

#include "Desktop.h"

namespace brindlet {

std::string currentVersion();
// "main" when there is no screen or it has no id.
std::string displayID(const std::optional<Screen>& screen);
// The brand image among the resources, when it is there.
std::optional<std::filesystem::path> brandIcon();

}  // namespace brindlet
