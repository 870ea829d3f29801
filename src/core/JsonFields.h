#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace brindlet::json_fields {

// Strict readers for record members: a wrong JSON type is a DecodingError, never a conversion.

void requireObject(const nlohmann::json& value, const std::string& context);
bool requiredBool(const nlohmann::json& object, const std::string& key);
std::string requiredString(const nlohmann::json& object, const std::string& key);
// Missing and null both read as "no value".
std::optional<bool> optionalBool(const nlohmann::json& object, const std::string& key);
const nlohmann::json* optionalMember(const nlohmann::json& object, const std::string& key);

}  // namespace brindlet::json_fields
