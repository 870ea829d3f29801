#pragma once

// Which X client owns the PRIMARY selection. A selection is text the user chose in some client,
// possibly minutes ago in another application; only one made in the frontmost application
// stands for "what is selected there now".

#include <optional>

namespace brindlet {

class PrivateXConnection;

// The bits of an X resource id that a client chooses itself; the other bits are the same for
// every window that client makes. Nothing when the server cannot be asked.
std::optional<unsigned long> resourceIdMask(const PrivateXConnection& connection);

// Whether the window that owns PRIMARY was made by the same X client as the active window.
bool primaryOwnedByActiveClient(PrivateXConnection& connection, unsigned long resourceIdMask);

}  // namespace brindlet
