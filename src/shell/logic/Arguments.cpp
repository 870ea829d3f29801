/*
 * Looks words up by exact comparison, so a switch written as --name=value is not matched.
 */
#include "Arguments.h"

#include <algorithm>
#include <array>

namespace brindlet {

std::optional<std::string> argument(const std::vector<std::string>& words, std::string_view name) {
  const auto found = std::find(words.begin(), words.end(), name);
  // The order of the two tests matters: std::next must not be applied to the end iterator, which
  // is what an absent name leaves.
  if (found == words.end() || std::next(found) == words.end()) {
    return std::nullopt;
  }
  return *std::next(found);
}

bool isTestingMode(const std::vector<std::string>& words) {
  static constexpr std::array<std::string_view, 3> kSelfCheckSwitches{
      "--smoke-test", "--dock-menu-check", "--status-icon-check"};
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return std::find(kSelfCheckSwitches.begin(), kSelfCheckSwitches.end(), word) !=
           kSelfCheckSwitches.end();
  });
}

}  // namespace brindlet
