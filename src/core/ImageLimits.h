#pragma once

#include <cstddef>

namespace brindlet {

// The largest encoded picture taken from anywhere (clipboard, drop, hand-off): 100 MiB,
// accepted at exactly this size.
constexpr std::size_t kMaxImageBytes = 104'857'600;

}  // namespace brindlet
