#include "PreferencesError.h"

namespace brindlet {
namespace {

std::string describe(PreferencesError::Kind kind) {
  switch (kind) {
    case PreferencesError::Kind::invalidShortcut:
      return "Use Control, Option/Alt or Command/Win with a letter, number, Space or F1\u2013F11.";
    case PreferencesError::Kind::duplicateShortcut:
      return "Use a different shortcut for each action.";
    case PreferencesError::Kind::systemCopyShortcut:
      return "Keep Command+C / Ctrl+C available for ordinary Copy. Choose another shortcut.";
  }
  return {};
}

}  // namespace

PreferencesError::PreferencesError(Kind kind) : AppError(describe(kind)), kind_(kind) {}

std::optional<std::string> PreferencesError::errorKey() const {
  switch (kind_) {
    case Kind::invalidShortcut:
      return "err.shortcutInvalid";
    case Kind::duplicateShortcut:
      return "err.shortcutDuplicate";
    case Kind::systemCopyShortcut:
      return "err.shortcutCopy";
  }
  return std::nullopt;
}

std::string PreferencesError::debugDescription() const {
  switch (kind_) {
    case Kind::invalidShortcut:
      return "invalidShortcut";
    case Kind::duplicateShortcut:
      return "duplicateShortcut";
    case Kind::systemCopyShortcut:
      return "systemCopyShortcut";
  }
  return {};
}

}  // namespace brindlet
