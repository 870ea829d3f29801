#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode text rules on UTF-8 strings. Invalid UTF-8 sequences count as ordinary (non-space,
// non-newline) characters, so trimming never drops or splits them.
namespace brindlet {

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
bool isNewline(char32_t c);
// Tab and every Unicode space separator (Zs); no newlines.
bool isSpaceCharacter(char32_t c);
// Every Unicode separator (Zs, Zl, Zp), U+0009..U+000D and next line (U+0085).
bool isWhitespaceOrNewline(char32_t c);
// The Unicode White_Space property.
bool isUnicodeWhiteSpace(char32_t c);
// General categories Cc and Cf.
bool isControlCharacter(char32_t c);

bool isValidUTF8(std::string_view text);

std::string trimWhitespaceAndNewlines(std::string_view text);
std::string trimSpaceCharacters(std::string_view text);

// The first line that is not blank (only space characters), as it stands, untrimmed;
// "Note" when every line is blank.
std::string firstLine(std::string_view text);

// The first `count` grapheme clusters; a cluster is never split.
std::string prefixGraphemes(std::string_view text, std::size_t count);

// The longest run of whole grapheme clusters from the start that fits in `maxBytes` bytes.
std::string prefixGraphemesWithinBytes(std::string_view text, std::size_t maxBytes);

}  // namespace brindlet
