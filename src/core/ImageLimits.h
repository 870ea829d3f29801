#pragma once

#include <cstddef>

namespace brindlet {

// The largest encoded picture taken from anywhere (clipboard, drop, hand-off): 100 MiB,
// accepted at exactly this size.
constexpr std::size_t kMaxImageBytes = 104'857'600;

// The longer side of a note's thumbnail, wherever the note came from.
constexpr int kThumbnailMaxEdge = 560;
// The longer side of the full preview when the note's own file cannot be sent as it is.
constexpr int kFullPreviewMaxEdge = 2560;

}  // namespace brindlet
