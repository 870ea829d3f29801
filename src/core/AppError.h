#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace brindlet {

// Base of every error the application reports to the user. what() is the English, user-visible
// description; errorKey() names its entry in the translation table, when it has one.
class AppError : public std::runtime_error {
 public:
  explicit AppError(const std::string& description) : std::runtime_error(description) {}

  std::string description() const { return what(); }
  virtual std::optional<std::string> errorKey() const { return std::nullopt; }
  // The developer-facing rendering written on the fatal line, e.g. invalidConfiguration("...").
  virtual std::string debugDescription() const { return what(); }
};

}  // namespace brindlet
