/*
 * Selects WebKit's processor painting through the process environment.
 */
#include "WebTilePainting.h"

#include <cstdlib>

namespace brindlet {

void paintWebTilesOnProcessor() {
  // Even an empty existing value is kept.
  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", /*overwrite=*/0);
}

}  // namespace brindlet
