/*
 * Chooses the text to display from the translation table, with the caller's own text or the
 * error's description as the fallback.
 */
#include "Localization.h"

#include "PreferencesError.h"
#include "StoreError.h"

namespace brindlet {

std::string label(const MenuCopy& copy, const std::string& locale, const std::string& english,
                  const std::string& chinese) {
  if (auto text = copy.lookup(locale, english)) {
    return *text;
  }
  return locale.starts_with("zh") ? chinese : english;
}

std::string localizedError(const MenuCopy& copy, const std::string& locale,
                           const std::exception& error) {
  const bool keyed = dynamic_cast<const StoreError*>(&error) != nullptr ||
                     dynamic_cast<const PreferencesError*>(&error) != nullptr;
  // The downcast below is unchecked and relies on this test of the dynamic type.
  if (keyed) {
    // invalidConfiguration has no key and falls through to its description.
    if (auto key = static_cast<const AppError&>(error).errorKey()) {
      if (auto text = copy.lookup(locale, *key)) {
        return *text;
      }
    }
  }
  // A key with no table entry also ends up here, so the description serves first as a second key
  // and then as the text.
  const std::string description = error.what();
  if (auto text = copy.lookup(locale, description)) {
    return *text;
  }
  return description;
}

}  // namespace brindlet
