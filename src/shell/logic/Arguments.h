#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

// The word right after the first exact occurrence of `name`; nothing when the switch is absent or
// is the last word. Later occurrences are never looked at.
std::optional<std::string> argument(const std::vector<std::string>& words, std::string_view name);

// True when any self-check switch appears anywhere on the command line.
bool isTestingMode(const std::vector<std::string>& words);

}  // namespace brindlet
