#pragma once

#include <filesystem>
#include <string>

namespace brindlet {

// True only for a file URI whose standardized path lies inside `root` (also standardized).
// Any other scheme, a file outside the root, or a sibling folder whose name merely starts with
// the root's name is refused. The query plays no role.
bool isNavigationAllowed(const std::string& uri, const std::filesystem::path& root);

}  // namespace brindlet
