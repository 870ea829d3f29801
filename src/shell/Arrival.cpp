#include "Arrival.h"

#include "FanControl.h"
#include "PreviewCache.h"
#include "SessionStore.h"

namespace brindlet {

// Thumbnails of evicted or replaced notes go before the peek pushes the new ones.
void Arrival::arrived() {
  previews_.prune(notes_.items());
  fan_.reveal(false, true);
}

}  // namespace brindlet
