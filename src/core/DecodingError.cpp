#include "DecodingError.h"

#include <utility>

namespace brindlet {

DecodingError::DecodingError(Kind kind, std::string key, const std::string& description)
    : AppError(description), kind_(kind), key_(std::move(key)) {}

DecodingError DecodingError::keyNotFound(const std::string& key, const std::string& description) {
  return DecodingError(Kind::keyNotFound, key, description);
}

DecodingError DecodingError::typeMismatch(const std::string& key, const std::string& expectedType) {
  const std::string subject = key.empty() ? "The value" : "The value of \"" + key + "\"";
  return DecodingError(Kind::typeMismatch, key, subject + " is not " + expectedType + ".");
}

DecodingError DecodingError::dataCorrupted(const std::string& description) {
  return DecodingError(Kind::dataCorrupted, "", description);
}

DecodingError DecodingError::within(const std::string& parent) const {
  return DecodingError(kind_, key_.empty() ? parent : parent + "." + key_, what());
}

std::string DecodingError::debugDescription() const {
  switch (kind_) {
    case Kind::keyNotFound:
      return "keyNotFound(\"" + key_ + "\", \"" + what() + "\")";
    case Kind::typeMismatch:
      return "typeMismatch(\"" + key_ + "\", \"" + what() + "\")";
    case Kind::dataCorrupted:
      return "dataCorrupted(\"" + std::string(what()) + "\")";
  }
  return what();
}

}  // namespace brindlet
