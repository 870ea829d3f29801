/*
 * Reads version texts as three numbers and compares them by the first that differs. parse trims
 * the text, drops one leading v, cuts the suffix and collects the integers between the dots;
 * isNewer runs both sides through it, so suffixes play no part in the order.
 */
#include "SemVer.h"

#include <charconv>
#include <string>
#include <vector>

#include "TextRules.h"

namespace brindlet::SemVer {
namespace {

// A decimal integer with an optional sign, the whole piece and nothing else; out of range is
// not a number.
std::optional<long long> readInteger(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') {
    // from_chars accepts a minus but no plus, so the plus is taken off here; without the check
    // that follows, "+-5" would read as -5.
    piece.remove_prefix(1);
    if (!piece.empty() && piece.front() == '-') {
      return std::nullopt;
    }
  }
  long long number = 0;
  const char* end = piece.data() + piece.size();
  const auto [stop, error] = std::from_chars(piece.data(), end, number);
  // from_chars stops at the first character that does not fit, so "3a" would pass as 3 without the
  // comparison with `end`.
  if (piece.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return number;
}

// Leading hyphens go; the rest is cut at the next hyphen (pre-release and build suffixes).
std::string_view withoutSuffix(std::string_view text) {
  const auto start = text.find_first_not_of('-');
  if (start == std::string_view::npos) {
    return {};
  }
  text.remove_prefix(start);
  return text.substr(0, text.find('-'));
}

}  // namespace

std::optional<Version> parse(std::string_view text) {
  const std::string trimmed = trimWhitespaceAndNewlines(text);
  // `rest` and the pieces cut from it point into `trimmed`, which must outlive them.
  std::string_view rest = trimmed;
  if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) {
    rest.remove_prefix(1);
  }
  rest = withoutSuffix(rest);

  std::vector<long long> numbers;
  while (!rest.empty()) {
    const auto dot = rest.find('.');
    const std::string_view piece = rest.substr(0, dot);
    if (const auto number = readInteger(piece)) {
      numbers.push_back(*number);
    }
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  // Counted after skipping: "1.x.2.3" gives {1, 2, 3}, while "1.2" gives nothing.
  if (numbers.size() != 3) {
    return std::nullopt;
  }
  return Version{numbers[0], numbers[1], numbers[2]};
}

bool isNewer(std::string_view candidate, std::string_view reference) {
  const auto left = parse(candidate);
  const auto right = parse(reference);
  if (!left || !right) {
    return false;
  }
  for (std::size_t index = 0; index < 3; ++index) {
    // Compared as numbers, not text: 1.10.0 is newer than 1.9.9, since 10 > 9 decides at the
    // second place.
    if ((*left)[index] != (*right)[index]) {
      return (*left)[index] > (*right)[index];
    }
  }
  return false;
}

}  // namespace brindlet::SemVer
