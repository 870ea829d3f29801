/*
 * Builds the errors for JSON that does not decode. The factories compose key and description, and
 * the constructor passes the text through the kind's row in kKinds to AppError. debugDescription()
 * renders from the same row.
 */
#include "DecodingError.h"

#include <utility>

#include "ErrorKinds.h"

namespace brindlet {
namespace {

using Kind = DecodingError::Kind;

// The text is the description each factory composes; none of these is translated.
constexpr ErrorKindTable<Kind, 3> kKinds{{
    {Kind::keyNotFound, "keyNotFound", nullptr, "", ErrorArguments::keyAndMessage},
    {Kind::typeMismatch, "typeMismatch", nullptr, "", ErrorArguments::keyAndMessage},
    {Kind::dataCorrupted, "dataCorrupted", nullptr, "", ErrorArguments::message},
}};
// A row out of order stops the build here.
static_assert(listsKindsInOrder(kKinds));

}  // namespace

DecodingError::DecodingError(Kind kind, std::string key, const std::string& description)
    : AppError(errorTextOf(entryOf(kKinds, kind), description)),
      kind_(kind),
      key_(std::move(key)) {}

DecodingError DecodingError::keyNotFound(const std::string& key, const std::string& description) {
  return DecodingError(Kind::keyNotFound, key, description);
}

DecodingError DecodingError::typeMismatch(const std::string& key, const std::string& expectedType) {
  // An empty key stands for the whole value: "The value is not an object." instead of "The value
  // of "a" is not an object."
  const std::string subject = key.empty() ? "The value" : "The value of \"" + key + "\"";
  return DecodingError(Kind::typeMismatch, key, subject + " is not " + expectedType + ".");
}

DecodingError DecodingError::dataCorrupted(const std::string& description) {
  return DecodingError(Kind::dataCorrupted, "", description);
}

DecodingError DecodingError::within(const std::string& parent) const {
  // Only the key grows, from the inside out: "c" within "b" and then "a" becomes "a.b.c". The text
  // is passed on as it was, so it still names the inner key alone.
  return DecodingError(kind_, key_.empty() ? parent : parent + "." + key_, what());
}

std::string DecodingError::debugDescription() const {
  return debugRenderingOf(entryOf(kKinds, kind_), key_, what());
}

}  // namespace brindlet
