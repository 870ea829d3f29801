#pragma once

// The GTK side of the status item, for tests.

#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "StatusItem.h"

namespace brindlet {

// The icon's current image (owned by the icon).
GdkPixbuf* statusItemPixbuf(const StatusItem& item);
GtkStatusIcon* statusItemIcon(const StatusItem& item);
// The symbol as the icon draws it for a size × size cell.
GObjectPtr<GdkPixbuf> drawStatusSymbol(int size, bool pinned, double alpha);

}  // namespace brindlet
