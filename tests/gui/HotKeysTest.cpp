// Global shortcuts against a real X server: another client's grabs, our own table, presses
// typed with XTest, and a keyboard layout change.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FanDelegateFixture.h"
#include "GuiTestSupport.h"
#include "HotKeyKeys.h"
#include "HotKeyRegistry.h"
#include "HotKeys.h"
#include "OtherKeyboardClient.h"
#include "PreferencesError.h"

namespace brindlet {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so both overloads stand in brindlet itself. A failed comparison then shows the
// readable combination or the JSON of the change.
void PrintTo(const Shortcut& shortcut, std::ostream* out) {
  *out << shortcut.display();
}
void PrintTo(const ShortcutChange& change, std::ostream* out) {
  *out << change.toJson().dump();
}

namespace {

using brindlet::testing::OtherKeyboardClient;
using brindlet::testing::runUntil;
using brindlet::testing::spin;

Shortcut withAllModifiers(const std::string& key) {
  return Shortcut{key, true, true, true, true};
}
// ⌃⌥ plus key, and ⌃⌥⇧ plus key.
Shortcut ctrlAlt(const std::string& key) {
  return Shortcut{key, true, true, false, false};
}
Shortcut ctrlAltShift(const std::string& key) {
  return Shortcut{key, true, true, true, false};
}

AppPreferences prefs(const Shortcut& text, const Shortcut& open) {
  AppPreferences value;
  value.textShortcut = text;
  value.openShortcut = open;
  return value;
}

// The key name must be one that keysymForKeyName knows, because the optional it returns is
// dereferenced without a check.
unsigned keysymOf(const Shortcut& shortcut) {
  return *keysymForKeyName(shortcut.key);
}
// Both types list their flags as control, alt, shift, meta, so ctrlAltShift("F5") becomes {true,
// true, true, false}.
ModifierFlags flagsOf(const Shortcut& shortcut) {
  return ModifierFlags{shortcut.control, shortcut.alt, shortcut.shift, shortcut.meta};
}

// The "Brindlet.HotKey" code a call fails with; nothing when it succeeds.
template <typename Call>
std::optional<int> hotKeyErrorOf(Call call) {
  // A call that succeeds yields nullopt, so comparing the result with an expected code also fails
  // when no error came at all. Exceptions of other types pass through and fail the test.
  try {
    call();
    return std::nullopt;
  } catch (const SystemError& error) {
    EXPECT_EQ(error.domain(), "Brindlet.HotKey");
    return error.code();
  }
}

// Tests play two X clients against each other: HotKeys on the shared registry, and `other` on its
// own connection. The leading :: on the base class is needed because inside brindlet a plain
// `testing` means brindlet::testing.
class HotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(other.display());
    registry = HotKeyRegistry::forDefaultDisplay();
    ASSERT_TRUE(registry);
    // The value is copied before g_setenv replaces it, since the pointer from g_getenv may not
    // survive that call. The language is pinned because one test compares an error message word
    // for word. An unset variable leaves savedLanguage empty, and TearDown then unsets it again.
    if (const char* language = g_getenv("LANGUAGE")) {
      savedLanguage = language;
    }
    g_setenv("LANGUAGE", "en_US", TRUE);
  }
  void TearDown() override {
    if (savedLanguage) {
      g_setenv("LANGUAGE", savedLanguage->c_str(), TRUE);
    } else {
      g_unsetenv("LANGUAGE");
    }
  }

  // The question goes through the second client because the X server refuses a grab only when a
  // different client holds the combination. Asked over our own connection, a shortcut we hold
  // would look free.
  bool takenForOthers(const Shortcut& shortcut) {
    return other.isTaken(keysymOf(shortcut), flagsOf(shortcut));
  }
  // ASSERT_EQ leaves only this helper, not the test that called it: a refused grab marks the test
  // as failed, but its remaining steps still run.
  void takeForOthers(const Shortcut& shortcut) {
    ASSERT_EQ(other.grab(keysymOf(shortcut), flagsOf(shortcut)), 0) << shortcut.display();
  }

  OtherKeyboardClient other;
  std::shared_ptr<HotKeyRegistry> registry;
  std::optional<std::string> savedLanguage;
};

TEST_F(HotKeysTest, AnotherClientsGrabIsRefusedAndThePreviousPairStays) {
  HotKeys subject(registry);
  const AppPreferences working = prefs(withAllModifiers("F3"), withAllModifiers("F1"));
  subject.apply(working);
  takeForOthers(withAllModifiers("F7"));

  try {
    // F1 belongs to the subject in both pairs, so F7 is the only cause for refusal. The escapes in
    // the expected text spell ⌃⌥⇧⌘F7, followed by a dash and the advice.
    subject.apply(prefs(withAllModifiers("F7"), withAllModifiers("F1")));
    FAIL() << "a combination another client holds must be refused";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.domain(), "Brindlet.HotKey");
    EXPECT_EQ(error.code(), -9878);
    EXPECT_STREQ(error.what(),
                 "\u2303\u2325\u21E7\u2318F7 \u2014 Shortcut unavailable. Choose another "
                 "combination.");
  }
  // The old pair is checked at three levels: what HotKeys remembers, how many registrations it
  // counts, and what the X server refuses to another client.
  EXPECT_EQ(subject.desired(), working);
  EXPECT_EQ(subject.registeredCount(), 2u);
  EXPECT_TRUE(takenForOthers(withAllModifiers("F3")));
  EXPECT_TRUE(takenForOthers(withAllModifiers("F1")));
}

TEST_F(HotKeysTest, InvalidOrEqualShortcutsLeaveTheRegisteredPairUntouched) {
  HotKeys subject(registry);
  const AppPreferences working = prefs(withAllModifiers("F3"), withAllModifiers("F1"));
  subject.apply(working);
  const Shortcut same = withAllModifiers("F4");
  try {
    // apply() rejects an equal pair outright. resolve() treats the same situation as a conflict
    // and moves one of the two, as the equal-shortcut cases of the resolution table show.
    subject.apply(prefs(same, same));
    FAIL();
  } catch (const PreferencesError& error) {
    EXPECT_EQ(error.kind(), PreferencesError::Kind::duplicateShortcut);
  }
  try {
    // This pair is not equal; F12 with Control alone is what makes it invalid. F4 would be
    // acceptable by itself, so finding it free afterwards shows that the failed calls left no half
    // of a pair registered.
    subject.resolve(prefs(Shortcut{"F12", true, false, false, false}, same), std::nullopt);
    FAIL();
  } catch (const PreferencesError& error) {
    EXPECT_EQ(error.kind(), PreferencesError::Kind::invalidShortcut);
  }
  EXPECT_EQ(subject.desired(), working);
  EXPECT_TRUE(takenForOthers(withAllModifiers("F3")));
  EXPECT_FALSE(takenForOthers(same));
}

TEST_F(HotKeysTest, OurRegistryRefusesACombinationAlreadyRegistered) {
  const ModifierFlags all{true, true, true, true};
  auto first = registry->registerHotKey(keysymOf(withAllModifiers("F2")), all, 1, {});
  ASSERT_EQ(first.status, HotKeyRegistry::noErr);
  // The X server would accept this grab from the same client; the registry's table does not.
  auto second = registry->registerHotKey(keysymOf(withAllModifiers("F2")), all, 3, {});
  EXPECT_EQ(second.status, HotKeyRegistry::hotKeyExistsErr);
  EXPECT_FALSE(second.registration);
  // Another registry handle of the same display shares the table.
  auto sameDisplay = HotKeyRegistry::forDefaultDisplay();
  EXPECT_EQ(sameDisplay, registry);

  // The registration object owns the combination: dropping it frees the table entry, and the same
  // request that was refused above now succeeds.
  first.registration.reset();
  auto third = registry->registerHotKey(keysymOf(withAllModifiers("F2")), all, 3, {});
  EXPECT_EQ(third.status, HotKeyRegistry::noErr);
}

// One row of the resolution table. takenByOthers is grabbed by the second client beforehand,
// requested and editing are the arguments of resolve(), and the last three fields are the expected
// result. changes is compared as a vector, so its order counts.
struct ResolveCase {
  const char* name;
  std::vector<Shortcut> takenByOthers;
  AppPreferences requested;
  std::optional<ShortcutTarget> editing;
  Shortcut text;
  Shortcut open;
  std::vector<ShortcutChange> changes;
};

TEST_F(HotKeysTest, ResolutionReplacesTakenShortcutsWithTheFirstFreeAlternative) {
  using T = ShortcutTarget;
  const Shortcut ctrlAltT = ctrlAlt("KeyT");
  const Shortcut ctrlAltSpace = ctrlAlt("Space");
  const Shortcut ctrlShiftCmdT{"KeyT", true, false, true, true};
  const Shortcut f5 = withAllModifiers("F5");
  // The rows pin down the order in which alternatives are tried. For ⌃⌥T it is ⌃⌥⇧T, then ⌃⇧⌘T,
  // then ⌃⌥⇧⌘T; with the first two taken, the third row ends at ⌃⌥⇧⌘T. When the key's own variants
  // are used up, function keys with ⌃⌥⇧ follow: F6 is the requested key in the fourth row, so F7
  // is chosen. The open shortcut is registered before the text one, which is why its change comes
  // first when both move.
  const ResolveCase cases[] = {
      {"the system holds the open shortcut",
       {ctrlAltSpace},
       prefs(ctrlAltT, ctrlAltSpace),
       std::nullopt,
       ctrlAltT,
       ctrlAltShift("Space"),
       {{T::open, ctrlAltSpace, ctrlAltShift("Space")}}},
      {"both taken: changes in registration order",
       {ctrlAltT, ctrlAltSpace},
       prefs(ctrlAltT, ctrlAltSpace),
       std::nullopt,
       ctrlAltShift("KeyT"),
       ctrlAltShift("Space"),
       {{T::open, ctrlAltSpace, ctrlAltShift("Space")}, {T::text, ctrlAltT, ctrlAltShift("KeyT")}}},
      {"the first alternatives are taken too",
       {ctrlAltT, ctrlAltShift("KeyT"), ctrlShiftCmdT},
       prefs(ctrlAltT, ctrlAltSpace),
       std::nullopt,
       withAllModifiers("KeyT"),
       ctrlAltSpace,
       {{T::text, ctrlAltT, withAllModifiers("KeyT")}}},
      {"the function-key fallback skips the requested key",
       {ctrlAltShift("F6"), Shortcut{"F6", true, false, true, true}, withAllModifiers("F6")},
       prefs(ctrlAltShift("F6"), ctrlAltSpace),
       std::nullopt,
       ctrlAltShift("F7"),
       ctrlAltSpace,
       {{T::text, ctrlAltShift("F6"), ctrlAltShift("F7")}}},
      {"an alternative equal to the other shortcut is skipped",
       {ctrlAltT},
       prefs(ctrlAltT, ctrlAltShift("KeyT")),
       std::nullopt,
       ctrlShiftCmdT,
       ctrlAltShift("KeyT"),
       {{T::text, ctrlAltT, ctrlShiftCmdT}}},
      {"equal shortcuts while editing open: the open one moves",
       {},
       prefs(f5, f5),
       T::open,
       f5,
       ctrlAltShift("F5"),
       {{T::open, f5, ctrlAltShift("F5")}}},
      {"equal shortcuts while editing nothing: the text one moves",
       {},
       prefs(f5, f5),
       std::nullopt,
       ctrlAltShift("F5"),
       f5,
       {{T::text, f5, ctrlAltShift("F5")}}},
      {"nothing taken: nothing changes",
       {},
       prefs(ctrlAltT, ctrlAltSpace),
       T::text,
       ctrlAltT,
       ctrlAltSpace,
       {}},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Shortcut& taken : c.takenByOthers) {
      takeForOthers(taken);
    }
    {
      // The inner block ends the subject's life before the next row starts. Rows reuse
      // combinations such as ⌃⌥T, and takeForOthers() would be refused while an earlier subject
      // still held one.
      HotKeys subject(registry);
      const ShortcutResolution result = subject.resolve(c.requested, c.editing);
      EXPECT_EQ(result.preferences.textShortcut, c.text)
          << result.preferences.textShortcut.display();
      EXPECT_EQ(result.preferences.openShortcut, c.open)
          << result.preferences.openShortcut.display();
      EXPECT_EQ(result.changes, c.changes);
      EXPECT_EQ(subject.desired(), result.preferences);
      // What is reported is really held.
      EXPECT_TRUE(takenForOthers(c.text));
      EXPECT_TRUE(takenForOthers(c.open));
    }
    other.ungrabAll();
  }
}

TEST_F(HotKeysTest, ResolutionWithoutAFreeAlternativeFailsAndRestores) {
  const Shortcut ctrlAltT = ctrlAlt("KeyT");
  // The requested ⌃⌥T, its three variants with other modifiers, and F6 to F11 with ⌃⌥⇧ make ten
  // blocked combinations. Leaving a single alternative out would let resolve() succeed with it.
  std::vector<Shortcut> blocked{ctrlAltT, ctrlAltShift("KeyT"),
                                Shortcut{"KeyT", true, false, true, true},
                                withAllModifiers("KeyT")};
  for (int number = 6; number <= 11; ++number) {
    blocked.push_back(ctrlAltShift("F" + std::to_string(number)));
  }
  for (const Shortcut& shortcut : blocked) {
    takeForOthers(shortcut);
  }
  HotKeys subject(registry);
  const AppPreferences working = prefs(withAllModifiers("F3"), withAllModifiers("F1"));
  // The working pair uses F3 and F1 with all four modifiers, which are not among the blocked
  // combinations, so there is something registered to restore.
  subject.apply(working);

  try {
    subject.resolve(prefs(ctrlAltT, ctrlAlt("Space")), std::nullopt);
    FAIL() << "no alternative is free";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.code(), -9878);
    // rfind with position 0 tests for a prefix: the message has to name the requested ⌃⌥T, not the
    // last alternative that was tried.
    EXPECT_EQ(std::string(error.what()).rfind(ctrlAltT.display() + " \u2014 ", 0), 0u);
  }
  EXPECT_EQ(subject.desired(), working);
  EXPECT_TRUE(takenForOthers(withAllModifiers("F3")));
  // The open shortcut that registered before the failure was released again.
  EXPECT_FALSE(takenForOthers(ctrlAlt("Space")));
  other.ungrabAll();
}

// The transaction the application's own hot-key self-check runs, across three instances.
TEST_F(HotKeysTest, ConflictRestoreAlternativesAndRebindingAcrossInstances) {
  auto p = [](const char* text, const char* open) {
    return prefs(withAllModifiers(text), withAllModifiers(open));
  };
  // All three instances share one registry and thus one X client, so the server would not refuse
  // their grabs to each other. The conflicts below come from the registry's own table.
  HotKeys subject(registry);
  HotKeys blocker(registry);
  HotKeys probe(registry);
  subject.apply(p("F3", "F1"));
  blocker.apply(p("F7", "F5"));
  // The blocker holds F7, so the subject must fall back to F3 and F1. The next line proves that it
  // did: the probe cannot get F3.
  EXPECT_EQ(hotKeyErrorOf([&] { subject.apply(p("F7", "F1")); }), -9878);
  EXPECT_EQ(hotKeyErrorOf([&] { probe.apply(p("F3", "F9")); }), -9878);
  // This succeeds only if the probe's failed attempt just before gave F9 back or never kept it.
  probe.apply(p("F8", "F9"));

  const ShortcutResolution r1 = subject.resolve(p("F7", "F5"), std::nullopt);
  ASSERT_EQ(r1.changes.size(), 2u);
  EXPECT_NE(r1.preferences.textShortcut, withAllModifiers("F7"));
  EXPECT_NE(r1.preferences.openShortcut, withAllModifiers("F5"));
  // The probe asks for the subject's new text shortcut and must be refused, which shows that the
  // reported alternative is registered and not merely suggested. The probe keeps F8 and F9.
  EXPECT_EQ(hotKeyErrorOf(
                [&] { probe.apply(prefs(r1.preferences.textShortcut, withAllModifiers("F9"))); }),
            -9878);

  // Passing the text shortcut twice while editing open forces a duplicate. The text action keeps
  // its combination and only the open one moves, hence a single change.
  const ShortcutResolution r2 = subject.resolve(
      prefs(r1.preferences.textShortcut, r1.preferences.textShortcut), ShortcutTarget::open);
  EXPECT_EQ(r2.preferences.textShortcut, r1.preferences.textShortcut);
  ASSERT_EQ(r2.changes.size(), 1u);
  EXPECT_EQ(r2.changes[0].target, ShortcutTarget::open);

  subject.clear();
  EXPECT_EQ(subject.registeredCount(), 0u);
  // The probe can take both combinations only if clear() released them. It then moves back to F8
  // and F9, because the subject could not register the pair again while the probe held it.
  probe.apply(r2.preferences);
  probe.apply(p("F8", "F9"));
  subject.apply(r2.preferences);
}

TEST_F(HotKeysTest, PressRunsTheActionWithTheShortcutsIdAlsoWithLocksOn) {
  std::vector<std::uint32_t> pressed;
  HotKeys subject(
      {.action = [&pressed](std::uint32_t id) { pressed.push_back(id); }, .onUnavailable = {}},
      registry);
  subject.apply(prefs(ctrlAlt("KeyT"), ctrlAlt("Space")));
  const ModifierFlags ctrlAltFlags{true, true, false, false};

  // Presses arrive through the main loop, so the helper waits for the list to grow beyond its
  // length before typing. The wait ends at the first new press; a surplus one would show in the
  // later size checks.
  auto typeAndWait = [&](unsigned keysym) {
    const std::size_t before = pressed.size();
    other.type(keysym, ctrlAltFlags);
    return runUntil([&] { return pressed.size() > before; }, 10);
  };
  ASSERT_TRUE(typeAndWait(XK_t));
  EXPECT_EQ(pressed.back(), HotKeys::textShortcutId);
  EXPECT_EQ(shortcutTargetForHotKeyId(pressed.back()), ShortcutTarget::text);
  ASSERT_TRUE(typeAndWait(XK_space));
  EXPECT_EQ(pressed.back(), HotKeys::openShortcutId);
  EXPECT_EQ(shortcutTargetForHotKeyId(pressed.back()), ShortcutTarget::open);

  // Other modifiers are another combination.
  other.type(XK_t, ModifierFlags{true, false, false, false});
  other.type(XK_t, ModifierFlags{true, true, true, false});
  spin(0.3);  // a fixed wait: other modifiers must not press it
  EXPECT_EQ(pressed.size(), 2u);

  const struct {
    const char* name;
    std::vector<unsigned> locks;
  } lockCases[] = {{"CapsLock", {XK_Caps_Lock}},
                   {"NumLock", {XK_Num_Lock}},
                   {"both", {XK_Caps_Lock, XK_Num_Lock}}};
  // A lock that is on adds its bit to the modifier state, and an X grab matches that state
  // exactly. A grab on Control+Alt alone would therefore miss these presses.
  for (const auto& lockCase : lockCases) {
    SCOPED_TRACE(lockCase.name);
    for (unsigned lock : lockCase.locks) {
      other.toggleLock(lock);
    }
    // Confirms that a lock is really on; otherwise the press would only repeat the plain case.
    // Each row switches its locks off again so that the next one starts from none.
    EXPECT_NE(other.lockedModifiers(), 0u);
    EXPECT_TRUE(typeAndWait(XK_t));
    EXPECT_EQ(pressed.back(), HotKeys::textShortcutId);
    for (unsigned lock : lockCase.locks) {
      other.toggleLock(lock);
    }
    EXPECT_EQ(other.lockedModifiers(), 0u);
  }

  // A held combination repeats the key's press: the action runs once.
  const auto previousRate = other.fastAutoRepeat(100, 40);
  const std::size_t before = pressed.size();
  other.key(XK_Control_L, true);
  other.key(XK_Alt_L, true);
  other.key(XK_t, true);
  // Makes sure the server has processed the key presses before the wait starts, so the keys are
  // really down while it lasts.
  XSync(other.display(), False);
  spin(0.5);  // pacing: held long enough for the key to repeat
  other.key(XK_t, false);
  other.key(XK_Alt_L, false);
  other.key(XK_Control_L, false);
  XSync(other.display(), False);
  // The repeat rate belongs to the server and would affect later tests, so it is restored before
  // the assertion that could leave this one.
  other.restoreAutoRepeat(previousRate);
  ASSERT_TRUE(runUntil([&] { return pressed.size() > before; }, 10));
  spin(0.2);  // a fixed wait: the repeats must not press it again
  EXPECT_EQ(pressed.size(), before + 1);

  // Unregistered combinations do nothing.
  subject.clear();
  other.type(XK_t, ctrlAltFlags);
  spin(0.3);  // a fixed wait: an unregistered combination must not press it
  EXPECT_EQ(pressed.size(), before + 1);
}

// A keycode no key of the current layout uses.
unsigned spareKeycode(Display* display) {
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  // Searches from the highest keycode down for one whose every column is NoSymbol. Zero means none
  // was found; X keycodes start at 8, so it cannot be mistaken for a key, and callers assert
  // against it.
  for (int keycode = maxKeycode; keycode >= minKeycode; --keycode) {
    int perKeycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, KeyCode(keycode), 1, &perKeycode);
    bool unused = true;
    for (int i = 0; i < perKeycode; ++i) {
      unused = unused && keysyms[i] == NoSymbol;
    }
    XFree(keysyms);
    if (unused) {
      return unsigned(keycode);
    }
  }
  return 0;
}

// Reads the keymap as this process currently knows it. That lags behind a change made over another
// connection until the main loop has handled the notification, so callers poll this inside
// runUntil().
bool gdkSeesKeysymOn(unsigned keycode, unsigned keysym) {
  const auto keysyms = keysymsForKeycode(keycode);
  return std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end();
}

// F10 on a spare key of its own, its old key producing nothing, as a layout change would leave
// it; the layout is put back when the holder goes, also when a test stops halfway.
class MovedF10 {
 public:
  // Only reads the layout; nothing changes until move(). Every column of the old key is saved, not
  // just F10, so that putBack() also restores what the key gives with modifiers. With no F10 on
  // the keyboard, oldKeycode_ is 0 and there is nothing to save.
  explicit MovedF10(Display* display)
      : display_(display),
        oldKeycode_(XKeysymToKeycode(display, XK_F10)),
        newKeycode_(spareKeycode(display)) {
    if (oldKeycode_ != 0) {
      KeySym* saved = XGetKeyboardMapping(display, KeyCode(oldKeycode_), 1, &perKeycode_);
      oldKeysyms_.assign(saved, saved + perKeycode_);
      XFree(saved);
    }
  }
  MovedF10(const MovedF10&) = delete;
  MovedF10& operator=(const MovedF10&) = delete;
  ~MovedF10() {
    if (moved_) {
      putBack();
    }
  }

  unsigned oldKeycode() const { return oldKeycode_; }
  unsigned newKeycode() const { return newKeycode_; }

  // Both keycodes must be nonzero, which the tests assert first. F10 gets its new key before it
  // loses the old one, so there is no moment at which no key produces it; putBack() keeps the same
  // order in reverse.
  void move() {
    KeySym f10 = XK_F10;
    KeySym nothing = NoSymbol;
    XChangeKeyboardMapping(display_, int(newKeycode_), 1, &f10, 1);
    XChangeKeyboardMapping(display_, int(oldKeycode_), 1, &nothing, 1);
    XSync(display_, False);
    moved_ = true;
  }

  void putBack() {
    KeySym nothing = NoSymbol;
    XChangeKeyboardMapping(display_, int(oldKeycode_), perKeycode_, oldKeysyms_.data(), 1);
    XChangeKeyboardMapping(display_, int(newKeycode_), 1, &nothing, 1);
    XSync(display_, False);
    // Keeps the destructor from restoring a second time when a test has already put the layout
    // back itself.
    moved_ = false;
  }

 private:
  Display* display_;
  unsigned oldKeycode_;
  unsigned newKeycode_;
  int perKeycode_ = 0;
  std::vector<KeySym> oldKeysyms_;
  bool moved_ = false;
};

TEST_F(HotKeysTest, AKeymapChangeMovesTheGrabToTheKeysNewKey) {
  Display* display = other.display();
  // Declared before the subject, so on an early exit the hot keys are released first and the
  // layout is restored after them.
  MovedF10 layout(display);
  const unsigned oldKeycode = layout.oldKeycode();
  const unsigned newKeycode = layout.newKeycode();
  ASSERT_NE(oldKeycode, 0u);
  ASSERT_NE(newKeycode, 0u);

  std::vector<std::uint32_t> pressed;
  HotKeys subject(
      {.action = [&pressed](std::uint32_t id) { pressed.push_back(id); }, .onUnavailable = {}},
      registry);
  // Control+Alt+F10 would switch the virtual terminal: the server's key action, not a grab.
  const Shortcut ctrlCmdF10{"F10", true, false, false, true};
  subject.apply(prefs(ctrlCmdF10, withAllModifiers("F1")));

  // F10 moves to a key of its own; its old key produces nothing.
  layout.move();
  // Two waits in a row tell two failures apart: the first is for our process to learn the new
  // layout, the second for the grab to follow it.
  ASSERT_TRUE(runUntil([&] { return gdkSeesKeysymOn(newKeycode, XK_F10); }, 10));
  const ModifierFlags ctrlCmd = flagsOf(ctrlCmdF10);
  ASSERT_TRUE(runUntil([&] { return other.isKeycodeTaken(newKeycode, ctrlCmd); }, 10))
      << "the hot key was never grabbed on its new key";
  // Typed by keycode because the test is about the physical key: after the move the old key has no
  // keysym through which it could be addressed.
  other.typeKeycode(newKeycode, ctrlCmd);
  EXPECT_TRUE(runUntil([&] { return pressed.size() == 1; }, 10));
  other.typeKeycode(oldKeycode, ctrlCmd);
  spin(0.3);  // a fixed wait: the old key must not press it
  EXPECT_EQ(pressed.size(), 1u);

  // Put the layout back for the tests that follow.
  layout.putBack();
  EXPECT_TRUE(runUntil([&] { return gdkSeesKeysymOn(oldKeycode, XK_F10); }, 10));
  ASSERT_TRUE(runUntil([&] { return other.isKeycodeTaken(oldKeycode, ctrlCmd); }, 10))
      << "the hot key was never grabbed again on its old key";
  const std::size_t before = pressed.size();
  other.typeKeycode(oldKeycode, ctrlCmd);
  EXPECT_TRUE(runUntil([&] { return pressed.size() > before; }, 10));
}

TEST_F(HotKeysTest, AShortcutLostToAnotherClientAfterALayoutChangeIsReportedOnce) {
  Display* display = other.display();
  MovedF10 layout(display);
  const unsigned oldKeycode = layout.oldKeycode();
  const unsigned newKeycode = layout.newKeycode();
  ASSERT_NE(oldKeycode, 0u);
  ASSERT_NE(newKeycode, 0u);

  std::vector<SystemError> reported;
  HotKeys subject(
      {.action = {},
       .onUnavailable = [&reported](const SystemError& error) { reported.push_back(error); }},
      registry);
  const Shortcut ctrlCmdF10{"F10", true, false, false, true};
  subject.apply(prefs(ctrlCmdF10, withAllModifiers("F1")));
  ASSERT_EQ(subject.registeredCount(), 2u);

  // Another program holds Control+Super on the key F10 is about to move to.
  XGrabKey(display, int(newKeycode), OtherKeyboardClient::modifierMask(flagsOf(ctrlCmdF10)),
           other.root(), False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  layout.move();
  ASSERT_TRUE(runUntil([&] { return gdkSeesKeysymOn(newKeycode, XK_F10); }, 10));
  // The grab on the new key is refused because the other client holds it there. No call of ours is
  // waiting for an error at that point, so the failure comes through onUnavailable.
  EXPECT_TRUE(runUntil([&] { return !reported.empty(); }, 10));
  spin(0.3);  // a fixed wait: a second report must not follow
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].domain(), "Brindlet.HotKey");
  EXPECT_EQ(reported[0].code(), HotKeys::hotKeyExistsCode);
  EXPECT_EQ(reported[0].description(), HotKeys::unavailable(ctrlCmdF10, -9878).description());
  // F1 did not move and stays registered; only the F10 half of the pair is dropped.
  EXPECT_EQ(subject.registeredCount(), 1u) << "the lost shortcut is no longer registered";

  // Put the layout back: nothing more is reported, and the lost shortcut stays unregistered.
  XUngrabKey(display, int(newKeycode), OtherKeyboardClient::modifierMask(flagsOf(ctrlCmdF10)),
             other.root());
  // The rival grab is gone and F10 returns to its old, free key, yet the count stays at 1 below: a
  // lost shortcut is not registered again by a further layout change.
  layout.putBack();
  EXPECT_TRUE(runUntil([&] { return gdkSeesKeysymOn(oldKeycode, XK_F10); }, 10));
  spin(0.3);  // a fixed wait: putting the layout back must not report again
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(subject.registeredCount(), 1u);
}

// A layout change elsewhere on the keyboard (another program mapping a spare key, as xdotool
// does) leaves the shortcut's key where it was: its grab stays, so a press made while we hear of
// the change is still ours and does not go to the focused window.
TEST_F(HotKeysTest, AKeymapChangeThatLeavesTheKeyInPlaceLosesNoPress) {
  const unsigned spare = spareKeycode(other.display());
  ASSERT_NE(spare, 0u);
  std::vector<std::uint32_t> pressed;
  HotKeys subject(
      {.action = [&pressed](std::uint32_t id) { pressed.push_back(id); }, .onUnavailable = {}},
      registry);
  subject.apply(prefs(ctrlAlt("KeyT"), ctrlAlt("Space")));

  // A third client types Control+Alt+T over and over while the layout changes.
  Display* typist = XOpenDisplay(nullptr);
  ASSERT_NE(typist, nullptr);
  // Written here and read in the typing thread, hence atomic. `typed` can be a plain int because
  // it is read only after join().
  std::atomic<bool> typing{true};
  int typed = 0;
  // The thread has an X connection of its own, and this one stays away from it until the join.
  // Control and Alt stay down for the whole run while T goes down and up; the XSync in each round
  // keeps the typing in step with the server.
  std::thread typistThread([&] {
    const KeyCode t = XKeysymToKeycode(typist, XK_t);
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, XK_Control_L), True, CurrentTime);
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, XK_Alt_L), True, CurrentTime);
    while (typing) {
      XTestFakeKeyEvent(typist, t, True, CurrentTime);
      XTestFakeKeyEvent(typist, t, False, CurrentTime);
      XSync(typist, False);
      ++typed;
    }
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, XK_Alt_L), False, CurrentTime);
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, XK_Control_L), False, CurrentTime);
    XSync(typist, False);
  });
  for (int change = 0; change < 10; ++change) {
    // Even rounds put F20 on the spare key and odd ones clear it. The tenth round, number 9,
    // clears it, so the key ends as empty as it was found. The key for T is never touched.
    KeySym keysym = change % 2 == 0 ? XK_F20 : NoSymbol;
    XChangeKeyboardMapping(other.display(), int(spare), 1, &keysym, 1);
    XSync(other.display(), False);
    // The main loop runs here, so presses are delivered while the change is being handled. This is
    // an EXPECT because an ASSERT would return with the thread still joinable, and destroying such
    // a thread terminates the program.
    EXPECT_TRUE(runUntil([&] { return gdkSeesKeysymOn(spare, XK_F20) == (change % 2 == 0); }, 10));
  }
  typing = false;
  typistThread.join();
  XCloseDisplay(typist);
  ASSERT_GT(typed, 0);
  // Every round typed one press, so a grab dropped even briefly during a change would leave
  // pressed shorter than typed.
  EXPECT_TRUE(runUntil([&] { return pressed.size() >= std::size_t(typed); }, 10))
      << typed << " presses typed, " << pressed.size() << " reached the shortcut";
}

// Quitting releases the shortcuts before the session folder goes, not when the delegate is
// destroyed after the loop: another program may take them at once.
TEST(HotKeysAtQuit, QuittingReleasesEveryGrab) {
  OtherKeyboardClient other;
  ASSERT_TRUE(other.display());
  testing::FanDelegate app(testing::FanDelegate::Mode::desktop);
  const ModifierFlags ctrlAltFlags{true, true, false, false};
  ASSERT_NE(app->preferencesEditing().hotKeys(), nullptr);
  ASSERT_TRUE(other.isTaken(XK_t, ctrlAltFlags)) << "the text shortcut is held while running";

  // The delegate is still alive during the checks below, so the release they see comes from this
  // call and not from a destructor.
  app->applicationWillTerminate();
  EXPECT_EQ(app->preferencesEditing().hotKeys(), nullptr);
  EXPECT_FALSE(other.isTaken(XK_t, ctrlAltFlags));
  EXPECT_FALSE(other.isTaken(XK_space, ctrlAltFlags));
}

}  // namespace
}  // namespace brindlet
