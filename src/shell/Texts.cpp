/*
 * Supplies the delegate's menu copy and locale to the free functions, whose brindlet:: prefix is
 * needed because the members hide them.
 */
#include "AppDelegate.h"
#include "Localization.h"

namespace brindlet {

std::string AppDelegate::label(std::string_view english, std::string_view chinese) const {
  return brindlet::label(texts.menuCopy, texts.locale, std::string(english), std::string(chinese));
}

std::string AppDelegate::localizedError(const std::exception& error) const {
  return brindlet::localizedError(texts.menuCopy, texts.locale, error);
}

}  // namespace brindlet
