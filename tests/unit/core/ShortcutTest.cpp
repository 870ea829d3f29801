/*
 * Pins the rules of a shortcut, which is a key name plus control, alt, shift and meta flags in
 * that order. Validation reports a refusal by throwing an error whose kind, key and text are
 * checked here. Display, equality, hashing and JSON conversion work on the same five fields.
 * Display and JSON conversion are also used without validating first, so a shortcut that breaks
 * the validation rules can still be shown or printed in a failure message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "DecodingError.h"
#include "PreferencesError.h"
#include "Shortcut.h"

namespace brindlet {
namespace {

using Kind = PreferencesError::Kind;

struct ValidationCase {
  Shortcut shortcut;
  std::optional<Kind> expected;  // nullopt: valid
};

// Turns the throwing check into a value, so valid and refused shortcuts fit in one table. Only
// PreferencesError is caught; another exception type would escape and fail the test.
std::optional<Kind> validationOutcome(const Shortcut& shortcut) {
  try {
    shortcut.validate();
    return std::nullopt;
  } catch (const PreferencesError& error) {
    return error.kind();
  }
}

// A shortcut needs a listed key and at least one of control, alt or meta. KeyC has a further rule:
// control alone or meta alone is kept for Copy, while both together, meta with shift, or alt alone
// pass. KeyC with only shift fails the general modifier rule, so its kind is invalidShortcut and
// not systemCopyShortcut. Key names are matched by exact case, so "keyt" is refused.
TEST(ShortcutTest, ValidationFollowsKeyListModifiersAndCopyRule) {
  const ValidationCase cases[] = {
      {{"KeyT", false, false, false, false}, Kind::invalidShortcut},
      {{"KeyT", false, false, true, false}, Kind::invalidShortcut},  // Shift is not enough
      {{"KeyT", false, true, false, false}, std::nullopt},
      {{"KeyA", false, false, false, true}, std::nullopt},
      {{"KeyZ", true, false, false, false}, std::nullopt},
      {{"Digit0", false, false, false, true}, std::nullopt},
      {{"Digit9", true, false, true, false}, std::nullopt},
      {{"F1", true, false, false, false}, std::nullopt},
      {{"F11", true, false, false, false}, std::nullopt},
      {{"F12", true, false, false, false}, Kind::invalidShortcut},
      {{"F0", true, false, false, false}, Kind::invalidShortcut},
      {{"Space", true, true, false, false}, std::nullopt},
      {{"Escape", true, false, false, false}, Kind::invalidShortcut},
      {{"keyt", true, false, false, false}, Kind::invalidShortcut},
      {{"Key", true, false, false, false}, Kind::invalidShortcut},
      {{"", true, false, false, false}, Kind::invalidShortcut},
      {{"KeyC", false, false, false, true}, Kind::systemCopyShortcut},
      {{"KeyC", true, false, false, false}, Kind::systemCopyShortcut},
      {{"KeyC", true, false, false, true}, std::nullopt},
      {{"KeyC", false, false, true, true}, std::nullopt},
      {{"KeyC", false, true, false, false}, std::nullopt},
      {{"KeyC", false, false, true, false}, Kind::invalidShortcut},
  };
  for (const ValidationCase& c : cases) {
    EXPECT_EQ(validationOutcome(c.shortcut), c.expected) << c.shortcut.toJson().dump();
  }
}

TEST(ShortcutTest, ValidationErrorsCarryTheirKeysAndTexts) {
  try {
    Shortcut{"KeyC", true, false, false, false}.validate();
    // Reached only if validate() returns normally; without it, a validation that stopped throwing
    // would pass unnoticed.
    FAIL() << "expected systemCopyShortcut";
  } catch (const PreferencesError& error) {
    EXPECT_EQ(error.errorKey(), "err.shortcutCopy");
    EXPECT_STREQ(error.what(),
                 "Keep Command+C / Ctrl+C available for ordinary Copy. Choose another shortcut.");
  }
  try {
    Shortcut{"F12", true, false, false, false}.validate();
    FAIL() << "expected invalidShortcut";
  } catch (const PreferencesError& error) {
    EXPECT_EQ(error.errorKey(), "err.shortcutInvalid");
    EXPECT_STREQ(error.what(),
                 "Use Control, Option/Alt or Command/Win with a letter, number, Space or "
                 "F1\u2013F11.");
  }
}

// The order is control, alt, shift, meta, then the key with "Key" and "Digit" removed. "Digit0"
// with meta becomes the meta sign and "0", while "F6" and "Space" stay whole. The last row has no
// modifier, so only the key text is left.
TEST(ShortcutTest, DisplayShowsModifiersInFixedOrderThenKey) {
  const std::pair<Shortcut, std::string> cases[] = {
      {{"KeyT", true, true, false, false}, "\u2303\u2325T"},
      {Shortcut::open(), "\u2303\u2325Space"},
      {{"F6", true, true, true, false}, "\u2303\u2325\u21E7F6"},
      {{"Digit0", false, false, false, true}, "\u23180"},
      {{"Space", true, true, true, true}, "\u2303\u2325\u21E7\u2318Space"},
      {{"KeyDigitKey5", false, false, false, false}, "5"},  // every occurrence goes
  };
  for (const auto& [shortcut, expected] : cases) {
    EXPECT_EQ(shortcut.display(), expected);
  }
}

TEST(ShortcutTest, EqualityAndHashCoverAllFields) {
  const Shortcut base{"KeyT", true, true, false, false};
  std::unordered_set<Shortcut> set{base};
  // The lookup uses a separately built equal value, so it succeeds only if equal shortcuts also
  // hash alike.
  EXPECT_TRUE(set.contains(Shortcut{"KeyT", true, true, false, false}));
  // These differ from base in exactly one field apiece, so leaving a field out of the comparison
  // makes one of them fail. They are compared directly because unequal values may legally share a
  // hash.
  for (const Shortcut& other :
       {Shortcut{"KeyU", true, true, false, false}, Shortcut{"KeyT", false, true, false, false},
        Shortcut{"KeyT", true, false, false, false}, Shortcut{"KeyT", true, true, true, false},
        Shortcut{"KeyT", true, true, false, true}}) {
    EXPECT_NE(base, other);
  }
}

TEST(ShortcutTest, JsonRoundTripIgnoresExtraMembers) {
  const auto value = nlohmann::json::parse(
      R"({"key":"KeyT","control":true,"alt":false,"shift":true,"meta":false,"extra":[1]})");
  const Shortcut shortcut = Shortcut::fromJson(value);
  EXPECT_EQ(shortcut, (Shortcut{"KeyT", true, false, true, false}));
  EXPECT_EQ(Shortcut::fromJson(shortcut.toJson()), shortcut);
  // For a JSON object size() counts members: the five fields are written and "extra" is not
  // carried along.
  EXPECT_EQ(shortcut.toJson().size(), 5u);
}

// Types are strict: 1 and null do not count as booleans, nor 5 as a key name. An array with the
// right values in the right order is refused too, since members are looked up by name.
TEST(ShortcutTest, MissingOrMistypedMembersDoNotDecode) {
  const char* cases[] = {
      R"({"key":"KeyT","control":true,"alt":false,"shift":false})",               // no meta
      R"({"key":"KeyT","control":1,"alt":false,"shift":false,"meta":false})",     // number
      R"({"key":"KeyT","control":null,"alt":false,"shift":false,"meta":false})",  // null
      R"({"key":5,"control":true,"alt":false,"shift":false,"meta":false})",
      R"({"control":true,"alt":false,"shift":false,"meta":false})",
      R"(["KeyT",true,false,false,false])",
      R"("KeyT")",
  };
  for (const char* text : cases) {
    // The texts are all well-formed JSON, so parse() succeeds and the exception must come from
    // fromJson.
    EXPECT_THROW(Shortcut::fromJson(nlohmann::json::parse(text)), DecodingError) << text;
  }
}

}  // namespace
}  // namespace brindlet
