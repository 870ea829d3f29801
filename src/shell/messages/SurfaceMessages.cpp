/*
 * Passes the reported surfaces on and ignores a message of any other type.
 */
#include "SurfaceMessages.h"

#include "CardSurfaces.h"

namespace brindlet {

void SurfaceMessages::perform(const AcceptedMessage& message, WebView&, SenderRole) {
  if (message.type == MessageType::surfaces) {
    surfaces_.updateMaterials(message.surfaces);
  }
}

}  // namespace brindlet
