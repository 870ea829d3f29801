#include "Arrival.h"

#include "FanControl.h"
#include "PreviewCache.h"
#include "SessionStore.h"
#include "Stores.h"

namespace brindlet {

// Thumbnails of evicted or replaced notes go before the peek pushes the new ones.
void Arrival::arrived() {
  if (stores_.notes() != nullptr) {
    previews_.prune(stores_.notes()->items());
  }
  fan_.reveal(false, true);
}

}  // namespace brindlet
