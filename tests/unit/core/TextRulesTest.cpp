/*
 * Pins text handling on UTF-8 strings, from classes of single code points up to whole grapheme
 * clusters. The trimming and first-line expectations agree with the character classes: what counts
 * as whitespace there is cut or skipped here. The prefix functions count clusters or bytes but cut
 * only between clusters.
 */
#include "TextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace brindlet {
namespace {

// Family of three (man ZWJ woman ZWJ girl): one cluster of 18 bytes.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
// Two code points in three bytes, but one cluster.
const std::string kAccentedE = "e\u0301";

// In these rows newline and space never overlap, and whitespaceOrNewline is true exactly when one
// of them is. Control is independent of both: a tab is a space and a control character, while
// U+2028 is a newline but no control character.
TEST(TextRulesTest, CharacterClassesFollowUnicode) {
  struct Case {
    char32_t c;
    bool newline, space, whitespaceOrNewline, whiteSpace, control;
  };
  const Case cases[] = {
      {U' ', false, true, true, true, false},
      {U'\t', false, true, true, true, true},
      {U'\n', true, false, true, true, true},
      {U'\v', true, false, true, true, true},
      {0x85, true, false, true, true, true},
      {0xA0, false, true, true, true, false},
      {0x3000, false, true, true, true, false},
      {0x2028, true, false, true, true, false},
      {0x2029, true, false, true, true, false},
      {0x200B, false, false, false, false, true},  // zero-width space is Cf, not a separator
      {0x200D, false, false, false, false, true},
      {0x1C, false, false, false, false, true},
      {U'a', false, false, false, false, false},
  };
  for (const auto& c : cases) {
    // Adds the code point, in decimal, to a failure of any of the five checks below.
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(isNewline(c.c), c.newline);
    EXPECT_EQ(isSpaceCharacter(c.c), c.space);
    EXPECT_EQ(isWhitespaceOrNewline(c.c), c.whitespaceOrNewline);
    EXPECT_EQ(isUnicodeWhiteSpace(c.c), c.whiteSpace);
    EXPECT_EQ(isControlCharacter(c.c), c.control);
  }
}

TEST(TextRulesTest, Trimming) {
  EXPECT_EQ(trimWhitespaceAndNewlines(" \t\n\u00A0hi there\u2028\u3000\u0085\r"), "hi there");
  EXPECT_EQ(trimWhitespaceAndNewlines(" \n\u2029 "), "");
  // U+200B is not whitespace, so it stops the trimming.
  EXPECT_EQ(trimWhitespaceAndNewlines("\u200Bx"), "\u200Bx");
  EXPECT_EQ(trimSpaceCharacters("\t\u00A0 a b\u3000"), "a b");
  // A newline is no space character, so it stops the trimming at both ends and also shields the
  // space before it.
  EXPECT_EQ(trimSpaceCharacters("\nx \n"), "\nx \n");
  // Invalid bytes are kept as they are, never cut in half.
  EXPECT_EQ(trimSpaceCharacters(" \xE2\x82 "), "\xE2\x82");
  // The last three bytes are U+3000 and go; the stray 0x80 before them must not be taken for part
  // of it.
  EXPECT_EQ(trimWhitespaceAndNewlines("x\x80\u3000"), "x\x80");
  EXPECT_EQ(trimWhitespaceAndNewlines("\u3000\xE3\x80"), "\xE3\x80");
}

// A line of nothing but whitespace counts as blank, and text with no other line gives "Note". A
// lone U+200B is not blank, so it is returned.
TEST(TextRulesTest, FirstLineSkipsBlankLinesAndKeepsItsSpaces) {
  const std::pair<std::string, std::string> cases[] = {
      {"\n\n   Hello world   \nsecond", "   Hello world   "},
      {"\r\n\v\f\u0085\u2028\u2029 \t\ntitle\rrest", "title"},
      {"one\u2028two", "one"},
      {"\u00A0\n \t", "Note"},
      {"", "Note"},
      {"\n\u200B\n", "\u200B"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(firstLine(text), expected) << text;
  }
}

TEST(TextRulesTest, GraphemePrefixNeverSplitsACluster) {
  EXPECT_EQ(prefixGraphemes(kFamily + kFamily, 1), kFamily);
  EXPECT_EQ(prefixGraphemes("ab" + kAccentedE + "f", 3), "ab" + kAccentedE);
  // Regional indicators pair up into flags, so one cluster here is two code points.
  EXPECT_EQ(prefixGraphemes("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 1), "\U0001F1EB\U0001F1F7");
  EXPECT_EQ(prefixGraphemes("short", 30), "short");
  EXPECT_EQ(prefixGraphemes("abc", 0), "");

  EXPECT_EQ(prefixGraphemesWithinBytes("a" + kFamily, 18), "a");
  // "a" takes 1 byte and the family 18, so 19 is the smallest limit that holds both; at 18 the
  // whole family is dropped.
  EXPECT_EQ(prefixGraphemesWithinBytes("a" + kFamily, 19), "a" + kFamily);
  EXPECT_EQ(prefixGraphemesWithinBytes(kFamily, 17), "");
}

TEST(TextRulesTest, ValidUTF8) {
  EXPECT_TRUE(isValidUTF8("plain " + kFamily));
  EXPECT_FALSE(isValidUTF8("\xFF"));
  // 0xE2 opens a three-byte sequence, and the third byte is absent.
  EXPECT_FALSE(isValidUTF8("\xE2\x82"));
  EXPECT_FALSE(isValidUTF8("\xED\xA0\x80"));  // an encoded surrogate
}

}  // namespace
}  // namespace brindlet
