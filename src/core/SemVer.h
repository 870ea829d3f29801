#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brindlet {

// Reading release versions as three numbers and comparing them. Stateless.
namespace SemVer {

using Version = std::array<long long, 3>;

// "v1.2.3", " 1.2.3\n", "1.2.3-rc.1" → {1, 2, 3}. Pieces that are not integers are skipped;
// the result exists only when exactly three numbers remain.
std::optional<Version> parse(std::string_view text);

// True when the first differing number of `candidate` is greater; an unparsable version on
// either side is never newer.
bool isNewer(std::string_view candidate, std::string_view reference);

}  // namespace SemVer
}  // namespace brindlet
