#pragma once

// The GTK side of the status item, for tests.

#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "StatusItem.h"

namespace brindlet {

// The icon's current image (owned by the icon).
GdkPixbuf* statusItemPixbuf(const StatusItem& item);
// The accessible object of the icon's window in the tray; nullptr when it has none.
AtkObject* statusItemAccessible(const StatusItem& item);
GtkStatusIcon* statusItemIcon(const StatusItem& item);
// The X window of the icon in the tray.
unsigned long statusItemWindow(const StatusItem& item);

}  // namespace brindlet
