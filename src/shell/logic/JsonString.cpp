#include "JsonString.h"

#include <nlohmann/json.hpp>

namespace brindlet {
namespace {

// Printable ASCII but for the quote and the backslash: written as it is. Without an early
// exit, so the compiler can check many bytes at a time (a thumbnail is a megabyte of them).
bool needsNoEscape(std::string_view value) {
  bool escape = false;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    escape |= (byte < 0x20) | (byte >= 0x7F) | (byte == '"') | (byte == '\\');
  }
  return !escape;
}

}  // namespace

JsonString::JsonString(std::string_view value) {
  // Data URIs (Base64) take the short way: the same text the serialiser would write.
  if (needsNoEscape(value)) {
    std::string text;
    text.reserve(value.size() + 2);
    text += '"';
    text += value;
    text += '"';
    json_ = std::make_shared<const std::string>(std::move(text));
    return;
  }
  // ASCII only, as the messages it goes into (see BridgeMessages.cpp).
  json_ = std::make_shared<const std::string>(
      nlohmann::json(std::string(value))
          .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

std::string JsonString::value() const {
  return nlohmann::json::parse(*json_).get<std::string>();
}

}  // namespace brindlet
