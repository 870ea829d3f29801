#pragma once

// The GTK side of the status item, for tests.

#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "StatusItem.h"

namespace brindlet {

// The icon's current image (owned by the item); nullptr before the first symbol.
GdkPixbuf* statusItemPixbuf(const StatusItem& item);
// The accessible object of the icon's window in the tray; nullptr when it has none.
AtkObject* statusItemAccessible(const StatusItem& item);
// The XEmbed tray icon; nullptr while it is not shown (a StatusNotifierItem shows instead, or
// the item is hidden).
GtkStatusIcon* statusItemIcon(const StatusItem& item);
// The X window of the icon in the tray; 0 while it is not shown.
unsigned long statusItemWindow(const StatusItem& item);

}  // namespace brindlet
