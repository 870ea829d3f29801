/*
 * Steers GDK's choice of paint buffer through one environment variable.
 */
#include "WindowPaintBuffers.h"

#include <cstdlib>

namespace brindlet {

void paintWindowsInOurMemory() {
  setenv("GDK_RENDERING", "image", /*overwrite=*/0);
}

}  // namespace brindlet
