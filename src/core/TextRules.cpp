/*
 * Classifies code points and trims, validates and shortens UTF-8 text with ICU. Trimming,
 * validation and line search decode through one helper that turns a malformed sequence into a
 * marker value, which no caller treats as a space or newline. The two prefix functions share a
 * walk over grapheme cluster ends and differ only in when they stop it. Offsets are byte positions
 * throughout, so they can go straight into substr.
 */
#include "TextRules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

#include "Handles.h"

namespace brindlet {
namespace {

// Lies above U+10FFFF, the last code point, so no decoded character can equal it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point at `index` and advances it; invalid sequences yield kInvalid.
char32_t nextCodePoint(std::string_view text, int64_t& index) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  UChar32 c = 0;
  // U8_NEXT moves the index past at least one byte even on malformed input, so the loops built on
  // it come to an end. It reports such input as a negative value. The index must be below the
  // length on entry.
  U8_NEXT(bytes, index, length, c);
  return c < 0 ? kInvalid : static_cast<char32_t>(c);
}

// Scans only from both ends, so a long text with content near its edges costs little.
template <typename Predicate>
std::string trimCharacters(std::string_view text, Predicate inSet) {
  const auto length = static_cast<int64_t>(text.size());
  int64_t start = 0;
  while (start < length) {
    int64_t next = start;
    const char32_t c = nextCodePoint(text, next);
    // The marker is tested before the predicate, so the predicates only see real code points.
    if (c == kInvalid || !inSet(c)) {
      break;
    }
    start = next;
  }
  int64_t end = length;
  while (end > start) {
    // Step back over continuation bytes to the sequence's first byte, then decode forwards.
    int64_t previous = end - 1;
    // Steps back at most three bytes, as a sequence has at most four, and never into the part
    // already trimmed at the front. For a final U+3000 (E3 80 80) it stops at E3.
    while (previous > start && end - previous < U8_MAX_LENGTH &&
           U8_IS_TRAIL(static_cast<uint8_t>(text[static_cast<size_t>(previous)]))) {
      --previous;
    }
    int64_t decodedEnd = previous;
    const char32_t c = nextCodePoint(text, decodedEnd);
    // The decoded character must end exactly at `end`. In "x" + space + a stray 0x80, the step
    // back lands on the space, which ends one byte short, so the stray byte stays.
    if (decodedEnd != end || c == kInvalid || !inSet(c)) {
      break;
    }
    end = previous;
  }
  return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// Calls `visit` with the byte offset of each grapheme cluster end, in order, until it returns
// false.
template <typename Visitor>
void forEachGraphemeEnd(std::string_view text, Visitor visit) {
  UErrorCode status = U_ZERO_ERROR;
  UniqueHandle<UText, utext_close> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // On an ICU failure no end is visited, which leaves both callers with a cut of 0 and so an empty
  // prefix.
  if (U_FAILURE(status) || !utext || !breaks) {
    return;
  }
  // Over a UTF-8 UText the iterator counts in native indexes, which are bytes, not UTF-16 units.
  breaks->setText(utext.get(), status);
  if (U_FAILURE(status)) {
    return;
  }
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
    if (!visit(static_cast<size_t>(end))) {
      return;
    }
  }
}

}  // namespace

bool isNewline(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceCharacter(char32_t c) {
  if (c < 0x80) {
    return c == U' ' || c == U'\t';
  }
  return c == 0x09 || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isWhitespaceOrNewline(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == U' ') {
    return true;
  }
  // The remaining ASCII characters are no separators, so they skip the ICU lookup.
  if (c < 0x80) {
    return false;
  }
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isUnicodeWhiteSpace(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isControlCharacter(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isValidUTF8(std::string_view text) {
  const auto length = static_cast<int64_t>(text.size());
  for (int64_t index = 0; index < length;) {
    // ASCII bytes are valid by themselves and need no decoding.
    if (static_cast<unsigned char>(text[static_cast<size_t>(index)]) < 0x80) {
      ++index;
    } else if (nextCodePoint(text, index) == kInvalid) {
      return false;
    }
  }
  return true;
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
  return trimCharacters(text, isWhitespaceOrNewline);
}

std::string trimSpaceCharacters(std::string_view text) {
  return trimCharacters(text, isSpaceCharacter);
}

std::string firstLine(std::string_view text) {
  const auto length = static_cast<int64_t>(text.size());
  int64_t lineStart = 0;
  // Runs once more at index == length, so a last line without a newline is tested too. For
  // "\r\nabc" the CR and LF each end an empty line, then the end of the text yields "abc".
  for (int64_t index = 0; index <= length;) {
    const int64_t before = index;
    const bool atEnd = index == length;
    const char32_t c = atEnd ? kInvalid : nextCodePoint(text, index);
    if (atEnd || (c != kInvalid && isNewline(c))) {
      const auto line =
          text.substr(static_cast<size_t>(lineStart), static_cast<size_t>(before - lineStart));
      if (!trimSpaceCharacters(line).empty()) {
        return std::string(line);
      }
      if (atEnd) {
        break;
      }
      lineStart = index;
    }
  }
  return "Note";
}

std::string prefixGraphemes(std::string_view text, std::size_t count) {
  // A cluster holds at least one code point, so a text this short is never cut.
  std::size_t codePoints = 0;
  const auto length = static_cast<int64_t>(text.size());
  // Counts no further than count + 1 code points, enough to know whether the text may need
  // cutting. With count 3, "abc" returns whole and "abcd" goes on to the cluster walk.
  for (int64_t index = 0; index < length && codePoints <= count; ++codePoints) {
    nextCodePoint(text, index);
  }
  if (codePoints <= count) {
    return std::string(text);
  }
  std::size_t cut = 0;
  std::size_t seen = 0;
  forEachGraphemeEnd(text, [&](std::size_t end) {
    // Stops at the end after the wanted one, when `cut` already holds the last cluster to keep; a
    // count of 0 stops at once and gives empty text.
    if (seen == count) {
      return false;
    }
    cut = end;
    ++seen;
    return true;
  });
  return std::string(text.substr(0, cut));
}

std::string prefixGraphemesWithinBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) {
    return std::string(text);
  }
  std::size_t cut = 0;
  forEachGraphemeEnd(text, [&](std::size_t end) {
    // For "a" followed by "e" and U+0301, the ends are 1 and 4; a limit of 3 keeps only "a".
    if (end > maxBytes) {
      return false;
    }
    cut = end;
    return true;
  });
  return std::string(text.substr(0, cut));
}

}  // namespace brindlet
