#pragma once

#include <string>

#include "AppError.h"

namespace brindlet {

// The note store's error, also the application's general error.
class StoreError : public AppError {
 public:
  enum class Kind { invalidConfiguration, invalidText, invalidImage, unknownItem };

  static StoreError invalidConfiguration(const std::string& message);
  static StoreError invalidText();
  static StoreError invalidImage();
  static StoreError unknownItem();

  Kind kind() const { return kind_; }
  // Only invalidConfiguration carries a message.
  const std::string& message() const { return message_; }
  std::optional<std::string> errorKey() const override;
  std::string debugDescription() const override;

 private:
  StoreError(Kind kind, std::string message);

  Kind kind_;
  std::string message_;
};

}  // namespace brindlet
