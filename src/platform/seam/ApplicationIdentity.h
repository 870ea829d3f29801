#pragma once

// Who owns a window: what naming an application starts from.

#include <optional>
#include <string>

namespace brindlet {

struct ApplicationIdentity {
  std::optional<int> processId;  // _NET_WM_PID of the active window
  std::string wmClassInstance;   // WM_CLASS, first part ("gimp-2.10")
  std::string wmClassName;       // WM_CLASS, second part ("Gimp-2.10")
};

}  // namespace brindlet
