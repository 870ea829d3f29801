#include "StoreError.h"

namespace brindlet {
namespace {

std::string describe(StoreError::Kind kind, const std::string& message) {
  switch (kind) {
    case StoreError::Kind::invalidConfiguration:
      return "Invalid configuration: " + message;
    case StoreError::Kind::invalidText:
      return "Text must be nonempty and at most 64 KB.";
    case StoreError::Kind::invalidImage:
      return "The image could not be opened.";
    case StoreError::Kind::unknownItem:
      return "This note is no longer available.";
  }
  return {};
}

}  // namespace

StoreError::StoreError(Kind kind, std::string message)
    : AppError(describe(kind, message)), kind_(kind), message_(std::move(message)) {}

StoreError StoreError::invalidConfiguration(const std::string& message) {
  return StoreError(Kind::invalidConfiguration, message);
}
StoreError StoreError::invalidText() { return StoreError(Kind::invalidText, {}); }
StoreError StoreError::invalidImage() { return StoreError(Kind::invalidImage, {}); }
StoreError StoreError::unknownItem() { return StoreError(Kind::unknownItem, {}); }

std::optional<std::string> StoreError::errorKey() const {
  switch (kind_) {
    case Kind::invalidConfiguration:
      return std::nullopt;
    case Kind::invalidText:
      return "err.invalidText";
    case Kind::invalidImage:
      return "err.invalidImage";
    case Kind::unknownItem:
      return "err.unknownItem";
  }
  return std::nullopt;
}

std::string StoreError::debugDescription() const {
  switch (kind_) {
    case Kind::invalidConfiguration:
      return "invalidConfiguration(\"" + message_ + "\")";
    case Kind::invalidText:
      return "invalidText";
    case Kind::invalidImage:
      return "invalidImage";
    case Kind::unknownItem:
      return "unknownItem";
  }
  return {};
}

}  // namespace brindlet
