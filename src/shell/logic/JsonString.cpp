#include "JsonString.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace brindlet {
namespace {

// Printable ASCII but for the quote and the backslash: written as it is.
bool needsNoEscape(unsigned char c) {
  return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

}  // namespace

JsonString::JsonString(std::string_view value) {
  // Data URIs (Base64) take the short way: the same text the serialiser would write.
  if (std::all_of(value.begin(), value.end(), needsNoEscape)) {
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
