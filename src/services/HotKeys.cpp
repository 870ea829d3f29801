/*
 * Holds the global registrations for the open and text shortcuts and swaps them as a pair. apply
 * takes both exactly as given, while resolve may replace a taken one and reports the change. Both
 * validate first, then clear the old registrations, register the new ones and record the result in
 * desired_; on failure they go back to the former desired_ through restore and rethrow.
 * Registrations live in references_, so removing an entry there is what gives a shortcut up.
 */
#include "HotKeys.h"

#include "HotKeyKeys.h"
#include "PreferencesError.h"
#include "PreferredLanguage.h"
#include "SymbolicHotKeys.h"

namespace brindlet {
namespace {

ModifierFlags modifiersOf(const Shortcut& shortcut) {
  return ModifierFlags{shortcut.control, shortcut.alt, shortcut.shift, shortcut.meta};
}

// The code must match too, since every error made by unavailable() carries the same domain,
// whatever its cause.
bool isTaken(const SystemError& error) {
  return error.domain() == HotKeys::errorDomain && error.code() == HotKeys::hotKeyExistsCode;
}

// Where a taken shortcut may go instead, in order of preference.
std::vector<Shortcut> alternativesFor(const Shortcut& requested) {
  // Nine candidates in all: the requested key with three modifier sets, then F6 to F11 with the
  // first of those sets.
  std::vector<Shortcut> candidates{
      {requested.key, true, true, true, false},
      {requested.key, true, false, true, true},
      {requested.key, true, true, true, true},
  };
  for (int number = 6; number <= 11; ++number) {
    candidates.push_back({"F" + std::to_string(number), true, true, true, false});
  }
  return candidates;
}

// Turns the exception into an answer, so that an invalid candidate is passed over instead of
// ending the search.
bool isValid(const Shortcut& shortcut) {
  try {
    shortcut.validate();
    return true;
  } catch (const PreferencesError&) {
    return false;
  }
}

Shortcut& shortcutOf(AppPreferences& prefs, ShortcutTarget target) {
  return target == ShortcutTarget::text ? prefs.textShortcut : prefs.openShortcut;
}

std::uint32_t idOf(ShortcutTarget target) {
  return target == ShortcutTarget::text ? HotKeys::textShortcutId : HotKeys::openShortcutId;
}

}  // namespace

HotKeys::HotKeys(Callbacks callbacks, std::shared_ptr<HotKeyRegistry> registry)
    : callbacks_(std::move(callbacks)), registry_(std::move(registry)) {}

HotKeys::HotKeys(std::shared_ptr<HotKeyRegistry> registry) : HotKeys({}, std::move(registry)) {}

HotKeys::~HotKeys() {
  clear();
}

SystemError HotKeys::unavailable(const Shortcut& shortcut, int code) {
  const char* advice = prefersChineseTexts() ? "快捷键不可用，请换一个组合。"
                                             : "Shortcut unavailable. Choose another combination.";
  return SystemError(errorDomain, code, shortcut.display() + " \u2014 " + advice);
}

// Throws on every failure and adds to references_ only at the end, so a failed call leaves nothing
// of its own behind.
void HotKeys::registerShortcut(const Shortcut& shortcut, std::uint32_t id) {
  const auto keysym = keysymForKeyName(shortcut.key);
  if (!keysym) {
    throw PreferencesError(PreferencesError::Kind::invalidShortcut);
  }
  const ModifierFlags modifiers = modifiersOf(shortcut);
  // Without a list this check is skipped and the registry alone decides. Disabled entries don't
  // block a shortcut.
  if (const auto symbolic = copySymbolicHotKeys()) {
    for (const SymbolicHotKey& entry : *symbolic) {
      if (entry.enabled && entry.keysym == *keysym && entry.modifiers == modifiers) {
        throw unavailable(shortcut, hotKeyExistsCode);
      }
    }
  }
  if (!registry_) {
    throw unavailable(shortcut, HotKeyRegistry::paramErr);
  }
  // The handlers live in the registration, which this instance owns: they never outlive us.
  auto result = registry_->registerHotKey(
      *keysym, modifiers, id,
      [this](std::uint32_t pressed) {
        if (auto handler = callbacks_.action) {
          handler(pressed);
        }
      },
      [this, id, shortcut](int status) { lost(id, shortcut, status); });
  if (result.status != HotKeyRegistry::noErr) {
    throw unavailable(shortcut, result.status);
  }
  // Success without a registration would leave nothing to hold, so it counts as a failure, with
  // code 0.
  if (!result.registration) {
    throw unavailable(shortcut, 0);
  }
  references_.push_back(Reference{id, std::move(result.registration)});
}

void HotKeys::lost(std::uint32_t id, const Shortcut& shortcut, int status) {
  std::erase_if(references_, [id](const Reference& reference) { return reference.id == id; });
  if (auto report = callbacks_.onUnavailable) {
    report(unavailable(shortcut, status));
  }
}

void HotKeys::clear() {
  references_.clear();
}

// Registration failures are swallowed, because callers are already handling the error they will
// rethrow. It is both or none: if the second shortcut fails, the first is dropped as well and
// desired_ becomes empty.
void HotKeys::restore(const std::optional<AppPreferences>& previous) {
  clear();
  desired_ = previous;
  if (!previous) {
    return;
  }
  try {
    registerShortcut(previous->openShortcut, openShortcutId);
    registerShortcut(previous->textShortcut, textShortcutId);
  } catch (const std::exception&) {
    clear();
    desired_.reset();
  }
}

void HotKeys::apply(const AppPreferences& prefs) {
  // Checked before anything is cleared, so invalid or equal shortcuts leave the current
  // registrations working.
  prefs.textShortcut.validate();
  prefs.openShortcut.validate();
  if (prefs.textShortcut == prefs.openShortcut) {
    throw PreferencesError(PreferencesError::Kind::duplicateShortcut);
  }
  // This is what was last set, not what is held now: a shortcut lost since then is tried again if
  // restore runs.
  const std::optional<AppPreferences> previous = desired_;
  // The old pair goes first, or swapping the two shortcuts would ask for combinations this
  // instance still holds.
  clear();
  try {
    registerShortcut(prefs.openShortcut, openShortcutId);
    registerShortcut(prefs.textShortcut, textShortcutId);
  } catch (const std::exception&) {
    restore(previous);
    throw;
  }
  desired_ = prefs;
}

void HotKeys::resolveOne(AppPreferences& working, ShortcutTarget target,
                         std::vector<ShortcutChange>& changes) {
  const ShortcutTarget otherTarget =
      target == ShortcutTarget::text ? ShortcutTarget::open : ShortcutTarget::text;
  const Shortcut requested = shortcutOf(working, target);
  try {
    registerShortcut(requested, idOf(target));
    return;
  } catch (const SystemError& error) {
    // Only a taken shortcut gets a substitute; other system errors go straight to the caller.
    if (!isTaken(error)) {
      throw;
    }
    for (const Shortcut& candidate : alternativesFor(requested)) {
      // The other target's shortcut is avoided even if it has not been registered yet, so a
      // substitute doesn't take the combination the next call will ask for.
      if (candidate == requested || candidate == shortcutOf(working, otherTarget) ||
          !isValid(candidate)) {
        continue;
      }
      try {
        registerShortcut(candidate, idOf(target));
      } catch (const std::exception&) {
        continue;
      }
      // Written back so that resolving the other target, and the final comparison in resolve, see
      // the substitute.
      shortcutOf(working, target) = candidate;
      changes.push_back(ShortcutChange{target, requested, candidate});
      return;
    }
    // Candidate errors were handled inside the loop, so this rethrows the one for the requested
    // shortcut.
    throw;
  }
}

ShortcutResolution HotKeys::resolve(const AppPreferences& prefs,
                                    std::optional<ShortcutTarget> editing) {
  prefs.openShortcut.validate();
  prefs.textShortcut.validate();
  const std::optional<AppPreferences> previous = desired_;
  clear();
  AppPreferences working = prefs;
  std::vector<ShortcutChange> changes;
  // The shortcut being edited goes last, so the other one keeps its combination.
  const ShortcutTarget order[2] = {
      editing == ShortcutTarget::open ? ShortcutTarget::text : ShortcutTarget::open,
      editing == ShortcutTarget::open ? ShortcutTarget::open : ShortcutTarget::text};
  try {
    // With no shortcut being edited, open goes first and text second, the same as when text is
    // edited.
    for (ShortcutTarget target : order) {
      resolveOne(working, target, changes);
    }
    working.textShortcut.validate();
    working.openShortcut.validate();
    // Unlike in apply, equal shortcuts are judged only here, after a substitute may have separated
    // them.
    if (working.textShortcut == working.openShortcut) {
      throw PreferencesError(PreferencesError::Kind::duplicateShortcut);
    }
  } catch (const std::exception&) {
    restore(previous);
    throw;
  }
  // Records the substitutes, not the request, so a later restore asks for what was actually
  // registered.
  desired_ = working;
  return ShortcutResolution{working, changes};
}

ShortcutTarget shortcutTargetForHotKeyId(std::uint32_t id) {
  // Any id other than the text one maps to open.
  return id == HotKeys::textShortcutId ? ShortcutTarget::text : ShortcutTarget::open;
}

void validateShortcutsOnly(const AppPreferences& prefs) {
  prefs.validate();
}

}  // namespace brindlet
