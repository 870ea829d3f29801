/*
 * Reads typed members of a JSON object and reports what does not fit as a DecodingError. Callers
 * check the value with requireObject() first: find() on a non-object gives end(), so a required
 * reader would report a missing key instead of the wrong type.
 */
#include "JsonFields.h"

#include "DecodingError.h"

namespace brindlet::json_fields {
namespace {

// A null member counts as present, so the required readers report it as a type mismatch. The
// reference points into `object` and must not outlive it.
const nlohmann::json& requiredMember(const nlohmann::json& object, const std::string& key) {
  const auto found = object.find(key);
  if (found == object.end()) {
    throw DecodingError::keyNotFound(key, "No value for \"" + key + "\".");
  }
  return *found;
}

}  // namespace

void requireObject(const nlohmann::json& value, const std::string& context) {
  if (!value.is_object()) {
    throw DecodingError::typeMismatch(context, "an object");
  }
}

bool requiredBool(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json& member = requiredMember(object, key);
  if (!member.is_boolean()) {
    throw DecodingError::typeMismatch(key, "true or false");
  }
  return member.get<bool>();
}

std::string requiredString(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json& member = requiredMember(object, key);
  if (!member.is_string()) {
    throw DecodingError::typeMismatch(key, "a string");
  }
  return member.get<std::string>();
}

// The pointer refers into `object`, so it is valid only while that lives unchanged.
const nlohmann::json* optionalMember(const nlohmann::json& object, const std::string& key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

std::optional<bool> optionalBool(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json* member = optionalMember(object, key);
  if (member == nullptr) {
    return std::nullopt;
  }
  // Only null passes as absent; 0 or "true" throws.
  if (!member->is_boolean()) {
    throw DecodingError::typeMismatch(key, "true or false");
  }
  return member->get<bool>();
}

}  // namespace brindlet::json_fields
