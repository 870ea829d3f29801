#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace brindlet {

// Pretty-printed JSON with sorted keys in the layout our files use: two spaces per level,
// `"name" : value`, no newline after the last brace. nlohmann's dump(2) writes `"name": value`,
// which would change every saved file.
std::string prettySortedJson(const nlohmann::json& value);

}  // namespace brindlet
