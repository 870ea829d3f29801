#pragma once

#include <string>

#include "AppError.h"

namespace brindlet {

// A JSON value that does not decode into one of our records. Kept apart from validation errors so
// callers can tell "not a record at all" from "a record we refuse".
class DecodingError : public AppError {
 public:
  enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

  static DecodingError keyNotFound(const std::string& key, const std::string& description);
  static DecodingError typeMismatch(const std::string& key, const std::string& expectedType);
  static DecodingError dataCorrupted(const std::string& description);

  Kind kind() const { return kind_; }
  // The member the failure is about; empty for the whole value.
  const std::string& key() const { return key_; }
  std::string debugDescription() const override;
  // The same failure seen from the enclosing object: the key becomes "parent.key".
  DecodingError within(const std::string& parent) const;

 private:
  DecodingError(Kind kind, std::string key, const std::string& description);

  Kind kind_;
  std::string key_;
};

}  // namespace brindlet
