/*
 * The longer edge and the byte count must both fit, limits included.
 */
#include "FullPreviewRule.h"

#include <algorithm>

namespace brindlet {

bool fullPreviewSendsFile(int width, int height, std::uintmax_t fileBytes) {
  return std::max(width, height) <= kFullPreviewMaxEdge && fileBytes <= kFullPreviewMostBytes;
}

}  // namespace brindlet
