#pragma once

#include <filesystem>
#include <string>

namespace brindlet {

// The file URI of the page under the interface root: the fan ("rail") has no query, every other
// mode carries exactly one query item "mode".
std::string pageAddress(const std::filesystem::path& uiRoot, const std::string& mode);

}  // namespace brindlet
