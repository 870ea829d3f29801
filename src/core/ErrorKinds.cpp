/*
 * Builds the key, English text and debug rendering of an error from the fields of one table entry,
 * which the header's templates hand over.
 */
#include "ErrorKinds.h"

namespace brindlet {
namespace {

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

std::optional<std::string> errorKeyOf(const char* key) {
  if (key == nullptr) {
    return std::nullopt;
  }
  return std::string(key);
}

std::string errorTextOf(const char* text, ErrorArguments arguments, const std::string& message) {
  // Both other kinds append the message with nothing in between, so the table's text has to end in
  // its own separator.
  return arguments == ErrorArguments::none ? std::string(text) : text + message;
}

std::string debugRenderingOf(const char* code, ErrorArguments arguments, const std::string& key,
                             const std::string& message) {
  switch (arguments) {
    case ErrorArguments::none:
      return code;
    case ErrorArguments::message:
      return code + ("(" + quoted(message) + ")");
    case ErrorArguments::keyAndMessage:
      return code + ("(" + quoted(key) + ", " + quoted(message) + ")");
  }
  // Reached only by a value outside the enumerators, which renders as the bare code.
  return code;
}

}  // namespace brindlet
