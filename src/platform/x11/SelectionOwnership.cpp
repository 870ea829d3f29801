#include "SelectionOwnership.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "FullScreen.h"
#include "PrivateXConnection.h"

namespace brindlet {

std::optional<unsigned long> resourceIdMask(const PrivateXConnection& connection) {
  // Xlib keeps the mask to itself; the connection set-up of a short-lived XCB connection to the
  // same server carries it (it is the same for every client of a server).
  xcb_connection_t* xcb = xcb_connect(DisplayString(connection.display()), nullptr);
  std::optional<unsigned long> mask;
  if (xcb_connection_has_error(xcb) == 0) {
    if (const xcb_setup_t* setup = xcb_get_setup(xcb)) {
      mask = setup->resource_id_mask;
    }
  }
  xcb_disconnect(xcb);
  return mask;
}

bool primaryOwnedByActiveClient(PrivateXConnection& connection, unsigned long resourceIdMask) {
  const auto active = activeWindow(connection);
  if (!active || active->window == None) {
    return false;
  }
  const Window owner = XGetSelectionOwner(connection.display(), XA_PRIMARY);
  if (owner == None) {
    return false;
  }
  return (owner & ~resourceIdMask) == (active->window & ~resourceIdMask);
}

}  // namespace brindlet
