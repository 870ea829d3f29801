/*
 * Defines the refused shortcut settings as one table, from which the constructor and both
 * accessors read their strings by kind.
 */
#include "PreferencesError.h"

#include "ErrorKinds.h"

namespace brindlet {
namespace {

using Kind = PreferencesError::Kind;

constexpr ErrorKindTable<Kind, 3> kKinds{{
    {Kind::invalidShortcut, "invalidShortcut", "err.shortcutInvalid",
     "Use Control, Option/Alt or Command/Win with a letter, number, Space or F1\u2013F11."},
    {Kind::duplicateShortcut, "duplicateShortcut", "err.shortcutDuplicate",
     "Use a different shortcut for each action."},
    {Kind::systemCopyShortcut, "systemCopyShortcut", "err.shortcutCopy",
     "Keep Command+C / Ctrl+C available for ordinary Copy. Choose another shortcut."},
}};
// entryOf() uses the kind's value as index. With the first two rows swapped, invalidShortcut (0)
// would get the duplicate's text; this stops the build instead.
static_assert(listsKindsInOrder(kKinds));

}  // namespace

// The rows keep the default `none` for arguments, so the empty message is never used.
PreferencesError::PreferencesError(Kind kind)
    : AppError(errorTextOf(entryOf(kKinds, kind), "")), kind_(kind) {}

std::optional<std::string> PreferencesError::errorKey() const {
  return errorKeyOf(entryOf(kKinds, kind_));
}

std::string PreferencesError::debugDescription() const {
  return debugRenderingOf(entryOf(kKinds, kind_), "", "");
}

}  // namespace brindlet
