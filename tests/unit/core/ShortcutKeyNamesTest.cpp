/*
 * Checks the path from the keysyms of a key stroke to the JSON message that reports it. One keysym
 * gives either a name or "Unknown", a list of keysyms gives a single name, and the message builder
 * puts that name beside the stroke's flags. The tests call free functions on literal values and
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ShortcutKeyNames.h"

namespace brindlet {
namespace {

TEST(ShortcutKeyNamesTest, KeysymsGiveTheRecordedKeyNames) {
  const struct {
    unsigned keysym;
    const char* name;
  } cases[] = {
      {0x61, "KeyA"},
      {0x7a, "KeyZ"},
      {0x54, "KeyT"},  // 'T' with Shift held
      {0x30, "Digit0"},
      {0x39, "Digit9"},
      {0xffbe, "F1"},
      {0xffc8, "F11"},
      {0x20, "Space"},
      {0xff1b, "Escape"},
      // Keys no shortcut may use.
      {0xffc9, "Unknown"},  // F12
      {0xff51, "Unknown"},  // Left
      {0xffb1, "Unknown"},  // KP_1
      {0x2c, "Unknown"},    // comma
      {0xe9, "Unknown"},    // eacute
      {0xffe3, "Unknown"},  // Control_L
      {0, "Unknown"},
  };
  for (const auto& c : cases) {
    // Streams the keysym in hex, so a failing row can be found in the table by its literal, for
    // example ffc9.
    EXPECT_EQ(shortcutKeyName(c.keysym), c.name) << std::hex << c.keysym;
  }
}

// Keysyms without a name are passed over rather than ending the search: in {0x21, 0x31, 0x21} the
// first has none, so 0x31 gives "Digit1". A list that is empty or has no named keysym falls back
// to "Unknown".
TEST(ShortcutKeyNamesTest, AKeyIsNamedByItsFirstKeysymThatHasAName) {
  EXPECT_EQ(shortcutKeyName(std::vector<unsigned>{0x21, 0x31, 0x21}), "Digit1");  // Shift+1
  EXPECT_EQ(shortcutKeyName(std::vector<unsigned>{0x26, 0x26, 0x31}), "Digit1");  // AZERTY &/1
  EXPECT_EQ(shortcutKeyName(std::vector<unsigned>{0x1008fe01, 0xffbe}), "F1");    // Ctrl+Alt+F1
  EXPECT_EQ(shortcutKeyName(std::vector<unsigned>{0xff9c, 0xffb1}), "Unknown");   // keypad
  EXPECT_EQ(shortcutKeyName(std::vector<unsigned>{}), "Unknown");
}

TEST(ShortcutKeyNamesTest, MessageCarriesNameDirectionModifiersAndRepeat) {
  RecordedKeyStroke press{{0x74}, true, true, true, false, false, false};
  // Comparing whole objects also fails on a missing or additional member. The name appears under
  // both "code" and "key".
  EXPECT_EQ(shortcutKeyMessage(press), (nlohmann::json{{"type", "shortcutKey"},
                                                       {"code", "KeyT"},
                                                       {"key", "KeyT"},
                                                       {"down", true},
                                                       {"control", true},
                                                       {"alt", true},
                                                       {"shift", false},
                                                       {"meta", false},
                                                       {"repeat", false}}));

  RecordedKeyStroke repeated{{0x31}, true, false, false, true, true, true};
  const nlohmann::json repeatMessage = shortcutKeyMessage(repeated);
  EXPECT_EQ(repeatMessage["code"], "Digit1");
  EXPECT_EQ(repeatMessage["shift"], true);
  EXPECT_EQ(repeatMessage["meta"], true);
  EXPECT_EQ(repeatMessage["repeat"], true);

  // Only a key-down repeats.
  RecordedKeyStroke release{{0xffc9}, false, false, false, false, false, true};
  // The stroke has its repeat flag set but is not down, so the message must say false. A key
  // without a name still gets a message, with "Unknown" as its code.
  const nlohmann::json releaseMessage = shortcutKeyMessage(release);
  EXPECT_EQ(releaseMessage["code"], "Unknown");
  EXPECT_EQ(releaseMessage["down"], false);
  EXPECT_EQ(releaseMessage["repeat"], false);
}

}  // namespace
}  // namespace brindlet
