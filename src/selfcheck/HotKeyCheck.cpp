/*
 * Plays three shortcut holders on one registry against each other. The subject first fails to take
 * a combination of the blocker and must keep its own, then resolves occupied requests to
 * alternatives, and finally releases and retakes them. The probe tests a combination by trying to
 * apply it, while a separate X client tells whether the grabs exist outside this connection. The
 * order matters, since each step relies on what the three hold from the one before.
 */
#include "HotKeyCheck.h"

#include <exception>

#include "AppPreferences.h"
#include "HotKeyKeys.h"
#include "HotKeyRegistry.h"
#include "HotKeys.h"
#include "KeyboardProbe.h"
#include "StoreError.h"

namespace brindlet {
namespace {

// F keys with all four modifiers: combinations no desktop is expected to use.
Shortcut withAllModifiers(const std::string& key) {
  return Shortcut{key, true, true, true, true};
}

// Only the two shortcuts vary between calls; the other values are fixed.
AppPreferences prefs(const Shortcut& text, const Shortcut& open) {
  AppPreferences value;
  value.collectImages = true;
  value.launchAtLogin = false;
  value.showInDock = true;
  value.textShortcut = text;
  value.openShortcut = open;
  return value;
}

void expect(bool condition, const std::string& failure) {
  if (!condition) {
    throw StoreError::invalidConfiguration(failure);
  }
}

// What another X client meets for a shortcut: every grab of it refused (held) or every one granted
// (free). Our own registry never refuses our own connection, so only another client can tell.
bool heldForOthers(KeyboardProbe& others, const Shortcut& shortcut) {
  // A key name without a keysym gives false here and in freeForOthers, so an unknown key can
  // satisfy neither expectation.
  const auto keysym = keysymForKeyName(shortcut.key);
  return keysym && others.combinationIsHeld(*keysym, ModifierFlags{shortcut.control, shortcut.alt,
                                                                   shortcut.shift, shortcut.meta});
}

bool freeForOthers(KeyboardProbe& others, const Shortcut& shortcut) {
  const auto keysym = keysymForKeyName(shortcut.key);
  return keysym && others.combinationIsFree(*keysym, ModifierFlags{shortcut.control, shortcut.alt,
                                                                   shortcut.shift, shortcut.meta});
}

// A call that must be refused: any error is the expected refusal.
template <typename Call>
bool refused(Call call) {
  // Only for calls expected to fail; a call that succeeds keeps what it registered.
  try {
    call();
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> checkHotKeyTransaction(std::shared_ptr<HotKeyRegistry> registry) {
  const auto others = KeyboardProbe::open();
  expect(others != nullptr, "Another X client must reach the display");
  // Released in reverse order on every exit, which unregisters all they hold.
  HotKeys subject(registry);
  HotKeys blocker(registry);
  HotKeys probe(registry);

  const Shortcut f1 = withAllModifiers("F1");
  const Shortcut f3 = withAllModifiers("F3");
  const Shortcut f5 = withAllModifiers("F5");
  const Shortcut f7 = withAllModifiers("F7");
  const Shortcut f8 = withAllModifiers("F8");
  const Shortcut f9 = withAllModifiers("F9");

  // From here F3 and F1 belong to the subject, F7 and F5 to the blocker. Neither call is wrapped,
  // so a combination already taken elsewhere ends the check.
  subject.apply(prefs(f3, f1));
  blocker.apply(prefs(f7, f5));
  expect(refused([&] { subject.apply(prefs(f7, f1)); }),
         "A conflicting global shortcut must be rejected");
  // F9 is unused, so the refusal has to come from F3: the subject still holds it after its failed
  // change to F7.
  expect(refused([&] { probe.apply(prefs(f3, f9)); }),
         "A rejected shortcut change must restore the original registration");
  probe.apply(prefs(f8, f9));

  // Both requested combinations belong to the blocker, so two changes must be reported and neither
  // request may come back unchanged.
  const ShortcutResolution first = subject.resolve(prefs(f7, f5), std::nullopt);
  expect(first.changes.size() == 2 && first.preferences.textShortcut != f7 &&
             first.preferences.openShortcut != f5,
         "Both occupied shortcuts must receive registered alternatives");
  const Shortcut fallback = first.preferences.textShortcut;
  // If the fallback were only reported and not registered, the probe would get it and this would
  // not be refused.
  expect(refused([&] { probe.apply(prefs(fallback, f9)); }),
         "Reported fallback must actually be registered");

  // Asks for the same combination twice and names the open shortcut as the one being changed. The
  // text shortcut must keep it, and the single change must fall on open.
  const ShortcutResolution second =
      subject.resolve(prefs(fallback, fallback), ShortcutTarget::open);
  expect(second.preferences.textShortcut == fallback && second.changes.size() == 1 &&
             second.changes.front().target == ShortcutTarget::open,
         "Changing one shortcut must preserve the other action");

  // As shortcut recording does when it starts.
  subject.clear();
  expect(freeForOthers(*others, second.preferences.textShortcut) &&
             freeForOthers(*others, second.preferences.openShortcut),
         "Released shortcuts must be free for other applications");
  // The probe takes the released pair to show it can be registered, then moves back to F8 and F9,
  // which frees the pair for the subject to retake.
  probe.apply(second.preferences);
  probe.apply(prefs(f8, f9));
  subject.apply(second.preferences);
  expect(heldForOthers(*others, second.preferences.textShortcut) &&
             heldForOthers(*others, second.preferences.openShortcut),
         "Restored shortcuts must be held against other applications");

  return {"PASS: Real macOS global hotkey conflicts retain the previous text shortcut",
          "PASS: Both occupied shortcuts receive alternatives that are actually registered",
          "PASS: Rebinding one action preserves the other; recording releases and restores both "
          "registrations"};
}

std::vector<std::string> checkHotKeyTransaction() {
  return checkHotKeyTransaction(HotKeyRegistry::forDefaultDisplay());
}

}  // namespace brindlet
