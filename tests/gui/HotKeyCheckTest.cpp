// The hot-key transaction check against a real X server: its three lines on a free keyboard,
// and a combination another client already holds, which ends the check with that call's own
// error. Either way it leaves nothing registered.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "HotKeyCheck.h"
#include "HotKeyKeys.h"
#include "HotKeyRegistry.h"
#include "HotKeys.h"
#include "OtherKeyboardClient.h"
#include "StoreError.h"

namespace brindlet {
namespace {

using brindlet::testing::OtherKeyboardClient;

const ModifierFlags kAllModifiers{true, true, true, true};

class HotKeyCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(other.display());
    registry = HotKeyRegistry::forDefaultDisplay();
    ASSERT_TRUE(registry);
  }

  // The combinations the check uses, and the alternatives it is given, are all free again.
  void expectEverythingReleased() {
    EXPECT_EQ(registry->count(), 0u);
    for (const char* key : {"F1", "F3", "F5", "F7", "F8", "F9"}) {
      EXPECT_FALSE(other.isTaken(*keysymForKeyName(key), kAllModifiers)) << key;
    }
    for (const char* key : {"F5", "F7"}) {
      EXPECT_FALSE(other.isTaken(*keysymForKeyName(key), ModifierFlags{true, true, true, false}))
          << key;
    }
  }

  OtherKeyboardClient other;
  std::shared_ptr<HotKeyRegistry> registry;
};

TEST_F(HotKeyCheckTest, PassesOnAFreeKeyboardAndReleasesEveryCombination) {
  const auto lines = checkHotKeyTransaction();
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "PASS: Real macOS global hotkey conflicts retain the previous text shortcut",
                "PASS: Both occupied shortcuts receive alternatives that are actually registered",
                "PASS: Rebinding one action preserves the other; recording releases and "
                "restores both registrations"}));
  expectEverythingReleased();
}

TEST_F(HotKeyCheckTest, ACombinationHeldByAnotherApplicationEndsTheCheckWithItsOwnError) {
  ASSERT_EQ(other.grab(*keysymForKeyName("F3"), kAllModifiers), 0);
  try {
    checkHotKeyTransaction(registry);
    FAIL() << "the first registration must fail";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.domain(), HotKeys::errorDomain);
    EXPECT_EQ(error.code(), HotKeys::hotKeyExistsCode);
  }
  other.ungrabAll();
  expectEverythingReleased();
}

TEST_F(HotKeyCheckTest, NoAlternativeLeftForAnOccupiedShortcutFailsAfterPartOfTheRun) {
  // ⌃⌥⇧⌘F5 is taken by the blocker; take every alternative of it as well, so resolving the
  // open shortcut finds none and the check stops there with the registry's refusal.
  const ModifierFlags ctrlAltShift{true, true, true, false};
  const ModifierFlags ctrlShiftCmd{true, false, true, true};
  ASSERT_EQ(other.grab(*keysymForKeyName("F5"), ctrlShiftCmd), 0);
  for (const char* key : {"F5", "F6", "F7", "F8", "F9", "F10", "F11"}) {
    ASSERT_EQ(other.grab(*keysymForKeyName(key), ctrlAltShift), 0) << key;
  }
  try {
    checkHotKeyTransaction(registry);
    FAIL() << "resolving without a free alternative must fail";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.code(), HotKeys::hotKeyExistsCode);
  } catch (const StoreError& error) {
    FAIL() << "a failing call's own error is thrown unchanged, not " << error.what();
  }
  other.ungrabAll();
  expectEverythingReleased();
}

}  // namespace
}  // namespace brindlet
