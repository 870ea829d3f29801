#include "JsonString.h"

#include <nlohmann/json.hpp>

namespace brindlet {
namespace {

// Printable ASCII but for the quote and the backslash: written as it is.
unsigned char escaped(unsigned char byte) {
  // Below 0x20 or from 0x7F on, in one comparison.
  return static_cast<unsigned char>(static_cast<unsigned char>(byte - 0x20) >= 0x5F) |
         static_cast<unsigned char>(byte == '"') | static_cast<unsigned char>(byte == '\\');
}

// In blocks of a fixed size without an early exit, which the compiler checks many bytes at a
// time: a thumbnail is a megabyte of them.
bool needsNoEscape(std::string_view value) {
  constexpr std::size_t kBlock = 64;
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  unsigned char escape = 0;
  std::size_t at = 0;
  for (; at + kBlock <= value.size(); at += kBlock) {
    for (std::size_t i = 0; i < kBlock; ++i) {
      escape |= escaped(bytes[at + i]);
    }
  }
  for (; at < value.size(); ++at) {
    escape |= escaped(bytes[at]);
  }
  return escape == 0;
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
