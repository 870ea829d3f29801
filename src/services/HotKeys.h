#pragma once

// The application's two system-wide shortcuts: the open shortcut (id 1) toggles the note fan,
// the text shortcut (id 3) collects the selected text. Registers them, refuses combinations
// that are taken, finds free alternatives when asked (resolve), puts the previous pair back
// when a change fails, and reports every press through `action`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AppPreferences.h"
#include "HotKeyRegistry.h"
#include "ShortcutChange.h"
#include "SystemError.h"

namespace brindlet {

class HotKeys {
 public:
  // Every hot key of ours carries this signature ('BRLT') and one of the two ids.
  static constexpr std::uint32_t signature = 0x42524C54;
  static constexpr std::uint32_t openShortcutId = 1;
  static constexpr std::uint32_t textShortcutId = 3;
  static constexpr const char* errorDomain = "Brindlet.HotKey";
  static constexpr int hotKeyExistsCode = HotKeyRegistry::hotKeyExistsErr;

  struct Callbacks {
    // Called on the main thread with the id of the pressed hot key.
    std::function<void(std::uint32_t id)> action;
    // Called once with the unavailable error of a shortcut lost after a keyboard layout change
    // (another client holds the key it moved to); it is no longer registered by then.
    std::function<void(const SystemError& error)> onUnavailable;
  };

  // Shares the display's registry with every other instance, so no two instances can hold the
  // same combination. A null registry (no X11 display) refuses every registration.
  explicit HotKeys(Callbacks callbacks,
                   std::shared_ptr<HotKeyRegistry> registry = HotKeyRegistry::forDefaultDisplay());
  // Holds its combinations and reports nothing (a blocker, a probe).
  explicit HotKeys(std::shared_ptr<HotKeyRegistry> registry = HotKeyRegistry::forDefaultDisplay());
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;
  // Unregisters everything.
  ~HotKeys();

  // Registers both shortcuts unchanged. Throws PreferencesError (nothing changed) or the
  // unavailable SystemError (the previous pair registered again).
  void apply(const AppPreferences& prefs);
  // Registers both shortcuts, replacing any that is taken by a free alternative; the edited
  // shortcut is registered last. Throws like apply.
  ShortcutResolution resolve(const AppPreferences& prefs, std::optional<ShortcutTarget> editing);
  // Unregisters every registered hot key.
  void clear();

  // The preferences whose shortcuts are registered now: absent before the first success and
  // after a failed restore.
  const std::optional<AppPreferences>& desired() const { return desired_; }
  // How many hot keys this instance holds now.
  std::size_t registeredCount() const { return references_.size(); }

  // The "Brindlet.HotKey" error for a shortcut: its display text, " — " and the advice, in
  // Chinese when the first preferred language is Chinese.
  static SystemError unavailable(const Shortcut& shortcut, int code);

 private:
  void registerShortcut(const Shortcut& shortcut, std::uint32_t id);
  void restore(const std::optional<AppPreferences>& previous);
  void resolveOne(AppPreferences& working, ShortcutTarget target,
                  std::vector<ShortcutChange>& changes);
  void lost(std::uint32_t id, const Shortcut& shortcut, int status);

  struct Reference {
    std::uint32_t id;
    HotKeyRegistry::Registration registration;
  };

  const Callbacks callbacks_;
  std::shared_ptr<HotKeyRegistry> registry_;
  std::vector<Reference> references_;
  std::optional<AppPreferences> desired_;
};

// Which shortcut a pressed id stands for: 3 is the text shortcut, anything else opens the fan.
ShortcutTarget shortcutTargetForHotKeyId(std::uint32_t id);

// Checks both shortcuts without registering anything (no shortcut service, as in testing
// mode): the text shortcut, then the open one, then that they differ. Throws PreferencesError.
void validateShortcutsOnly(const AppPreferences& prefs);

}  // namespace brindlet
