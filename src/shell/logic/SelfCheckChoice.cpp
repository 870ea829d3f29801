/*
 * Tries the switches in table order and takes the first that yields a folder: with folders after
 * both --dock-menu-check and --smoke-test, the Dock menu check wins.
 */
#include "SelfCheckChoice.h"

#include "Arguments.h"

namespace brindlet {

SelfCheckChoice chooseSelfCheck(const std::vector<std::string>& words) {
  const std::pair<const char*, SelfCheckKind> order[] = {
      {"--status-icon-check", SelfCheckKind::statusIcon},
      {"--dock-menu-check", SelfCheckKind::dockMenu},
      {"--smoke-test", SelfCheckKind::endToEnd},
  };
  for (const auto& [name, kind] : order) {
    if (auto folder = argument(words, name)) {
      return SelfCheckChoice{kind, std::move(*folder)};
    }
  }
  return SelfCheckChoice{};
}

}  // namespace brindlet
