#pragma once

// When the full preview may carry the note file's own bytes instead of a re-encoding.

#include <cstdint>

#include "ImageLimits.h"

namespace brindlet {

constexpr std::uintmax_t kFullPreviewMostBytes = 6'291'456;

bool fullPreviewSendsFile(int width, int height, std::uintmax_t fileBytes);

}  // namespace brindlet
