/*
 * Declares an error that stores just its kind and looks up its key and debug rendering when asked.
 */
#pragma once

#include <string>

#include "AppError.h"

namespace brindlet {

// A settings value the application refuses.
class PreferencesError : public AppError {
 public:
  // Keep this order equal to the rows of kKinds.
  enum class Kind { invalidShortcut, duplicateShortcut, systemCopyShortcut };

  explicit PreferencesError(Kind kind);

  Kind kind() const { return kind_; }
  std::optional<std::string> errorKey() const override;
  std::string debugDescription() const override;

 private:
  Kind kind_;
};

}  // namespace brindlet
