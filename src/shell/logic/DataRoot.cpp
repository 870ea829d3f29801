/*
 * Only picks a path and creates no folder; a second call with ownFolder set generates another
 * name.
 */
#include "DataRoot.h"

#include "Uuid.h"

namespace brindlet {

std::filesystem::path chooseDataRoot(bool ownFolder, const std::filesystem::path& userDataRoot,
                                     const std::filesystem::path& temporaryDirectory) {
  if (!ownFolder) {
    return userDataRoot;
  }
  return temporaryDirectory / ("Brindlet-Smoke-" + newUUID());
}

}  // namespace brindlet
