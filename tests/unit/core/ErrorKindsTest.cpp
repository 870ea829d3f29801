/*
 * Pins how the application's errors present themselves: an optional key, the text for people and
 * the form for debugging. Tables pair an error, or the kind to build it from, with an Expected
 * record, and expectRendering compares the three through the common AppError base. Accessors that
 * these renderings do not fully show are checked separately.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DecodingError.h"
#include "PreferencesError.h"
#include "StoreError.h"

namespace brindlet {
namespace {

struct Expected {
  // Empty for errors that carry no key, such as an invalid configuration or a decoding error.
  std::optional<std::string> key;
  std::string text;
  std::string debug;
};

// The debug form doubles as the failure message, which tells the table rows apart.
void expectRendering(const AppError& error, const Expected& expected) {
  EXPECT_EQ(error.errorKey(), expected.key) << expected.debug;
  EXPECT_EQ(error.description(), expected.text) << expected.debug;
  EXPECT_EQ(error.debugDescription(), expected.debug);
}

TEST(ErrorKinds, StoreErrorsKeepTheirKeysTextsAndDebugNames) {
  // An invalid configuration carries its own message, quoted in the debug form and placed after a
  // fixed prefix in the description. An empty message leaves the prefix, with its colon and space,
  // standing alone.
  const std::pair<StoreError, Expected> cases[] = {
      {StoreError::invalidConfiguration("Offline UI files are missing"),
       {std::nullopt, "Invalid configuration: Offline UI files are missing",
        "invalidConfiguration(\"Offline UI files are missing\")"}},
      {StoreError::invalidConfiguration(""),
       {std::nullopt, "Invalid configuration: ", "invalidConfiguration(\"\")"}},
      {StoreError::invalidText(),
       {"err.invalidText", "Text must be nonempty and at most 64 KB.", "invalidText"}},
      {StoreError::invalidImage(),
       {"err.invalidImage", "The image could not be opened.", "invalidImage"}},
      {StoreError::unknownItem(),
       {"err.unknownItem", "This note is no longer available.", "unknownItem"}},
  };
  for (const auto& [error, expected] : cases) {
    expectRendering(error, expected);
  }
  // message() returns the bare text, without the prefix that the description adds.
  EXPECT_EQ(StoreError::invalidConfiguration("x").message(), "x");
  EXPECT_EQ(StoreError::unknownItem().kind(), StoreError::Kind::unknownItem);
}

TEST(ErrorKinds, PreferencesErrorsKeepTheirKeysTextsAndDebugNames) {
  using Kind = PreferencesError::Kind;
  const std::pair<Kind, Expected> cases[] = {
      {Kind::invalidShortcut,
       {"err.shortcutInvalid",
        "Use Control, Option/Alt or Command/Win with a letter, number, Space or F1\u2013F11.",
        "invalidShortcut"}},
      {Kind::duplicateShortcut,
       {"err.shortcutDuplicate", "Use a different shortcut for each action.", "duplicateShortcut"}},
      {Kind::systemCopyShortcut,
       {"err.shortcutCopy",
        "Keep Command+C / Ctrl+C available for ordinary Copy. Choose another shortcut.",
        "systemCopyShortcut"}},
  };
  for (const auto& [kind, expected] : cases) {
    // The kind alone determines the key and both texts.
    const PreferencesError error(kind);
    EXPECT_EQ(error.kind(), kind);
    expectRendering(error, expected);
  }
}

TEST(ErrorKinds, DecodingErrorsNameTheirKindAndKey) {
  // typeMismatch takes the key and the expected type and builds the sentence from them; with an
  // empty key it shortens to "The value is not an object." within() puts the outer name in front
  // of the key, so "x" within "frame" becomes "frame.x", but the sentence, already built, still
  // names "x". Quotes inside the debug form are not escaped.
  const std::pair<DecodingError, Expected> cases[] = {
      {DecodingError::keyNotFound("width", "Missing width"),
       {std::nullopt, "Missing width", "keyNotFound(\"width\", \"Missing width\")"}},
      {DecodingError::typeMismatch("id", "a string"),
       {std::nullopt, "The value of \"id\" is not a string.",
        "typeMismatch(\"id\", \"The value of \"id\" is not a string.\")"}},
      {DecodingError::typeMismatch("", "an object"),
       {std::nullopt, "The value is not an object.",
        "typeMismatch(\"\", \"The value is not an object.\")"}},
      {DecodingError::dataCorrupted("Not JSON"),
       {std::nullopt, "Not JSON", "dataCorrupted(\"Not JSON\")"}},
      {DecodingError::typeMismatch("x", "a number").within("frame"),
       {std::nullopt, "The value of \"x\" is not a number.",
        "typeMismatch(\"frame.x\", \"The value of \"x\" is not a number.\")"}},
      {DecodingError::dataCorrupted("Bad").within("items"),
       {std::nullopt, "Bad", "dataCorrupted(\"Bad\")"}},
  };
  for (const auto& [error, expected] : cases) {
    expectRendering(error, expected);
  }
  // The debug form of corrupted data leaves out its key, so the key is checked here. As there was
  // no inner key, the outer name stands alone, without a dot.
  EXPECT_EQ(DecodingError::dataCorrupted("Bad").within("items").key(), "items");
  EXPECT_EQ(DecodingError::keyNotFound("b", "x").within("a").kind(),
            DecodingError::Kind::keyNotFound);
}

}  // namespace
}  // namespace brindlet
