#pragma once

// Why selected text could not be collected. The description is the error key; the shell turns
// it into the display text (translation table, else the built-in Chinese text in Chinese
// locales, else the key itself).

#include <optional>
#include <string>

#include "SystemError.h"

namespace brindlet {

class SelectionError : public SystemError {
 public:
  enum class Kind {
    accessibility,   // not trusted for accessibility
    selectOrdinary,  // the focused element is a password field
    selectText,      // the focused element has nothing selected
    noTextCopied,    // the fallback found no selected text in time
  };

  static constexpr const char* domainName = "Brindlet.Selection";

  explicit SelectionError(Kind kind);

  Kind kind() const { return kind_; }
  std::optional<std::string> errorKey() const override { return description(); }
  // The built-in text for Chinese locales.
  std::string chineseText() const;
  std::string debugDescription() const override;

 private:
  Kind kind_;
};

}  // namespace brindlet
