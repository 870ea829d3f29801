#include "Drops.h"

namespace brindlet {

// The drop target arrives with the desktop services; until then nothing arms.
void Drops::armDropTarget(const Screen&) {}
void Drops::disarmDropTarget() {}
void Drops::handleDropHover(bool) {}
void Drops::handleDroppedPayloads(const std::vector<DroppedPayload>&) {}

}  // namespace brindlet
