#pragma once

// Which self-check a testing run starts: the status icon, else the Dock menu, else the
// end-to-end scenario, each only when its switch has a folder after it.

#include <string>
#include <vector>

namespace brindlet {

enum class SelfCheckKind { none, statusIcon, dockMenu, endToEnd };

struct SelfCheckChoice {
  SelfCheckKind kind = SelfCheckKind::none;
  std::string folder;
  bool operator==(const SelfCheckChoice&) const = default;
};

SelfCheckChoice chooseSelfCheck(const std::vector<std::string>& words);

}  // namespace brindlet
