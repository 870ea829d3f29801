/*
 * Builds the note store's errors from a table with one row per kind. The factories pass a kind to
 * the private constructor, which finds its row to make the base class's text; the error key and
 * debug text come later from the same row, found again through the stored kind.
 */
#include "StoreError.h"

#include "ErrorKinds.h"

namespace brindlet {
namespace {

using Kind = StoreError::Kind;

constexpr ErrorKindTable<Kind, 4> kKinds{{
    {Kind::invalidConfiguration, "invalidConfiguration", nullptr,
     "Invalid configuration: ", ErrorArguments::message},
    {Kind::invalidText, "invalidText", "err.invalidText",
     "Text must be nonempty and at most 64 KB."},
    {Kind::invalidImage, "invalidImage", "err.invalidImage", "The image could not be opened."},
    {Kind::unknownItem, "unknownItem", "err.unknownItem", "This note is no longer available."},
}};
static_assert(listsKindsInOrder(kKinds));

}  // namespace

// The base class is initialized before the members, so the text is built from the message before
// the move empties it.
StoreError::StoreError(Kind kind, std::string message)
    : AppError(errorTextOf(entryOf(kKinds, kind), message)),
      kind_(kind),
      message_(std::move(message)) {}

StoreError StoreError::invalidConfiguration(const std::string& message) {
  return StoreError(Kind::invalidConfiguration, message);
}
StoreError StoreError::invalidText() {
  return StoreError(Kind::invalidText, {});
}
StoreError StoreError::invalidImage() {
  return StoreError(Kind::invalidImage, {});
}
StoreError StoreError::unknownItem() {
  return StoreError(Kind::unknownItem, {});
}

std::optional<std::string> StoreError::errorKey() const {
  return errorKeyOf(entryOf(kKinds, kind_));
}

std::string StoreError::debugDescription() const {
  return debugRenderingOf(entryOf(kKinds, kind_), "", message_);
}

}  // namespace brindlet
