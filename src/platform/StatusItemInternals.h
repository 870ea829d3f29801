#pragma once

// The GTK side of the status item, for tests.

#include <gtk/gtk.h>

#include "StatusItem.h"

namespace brindlet {

// The icon's current image (owned by the icon).
GdkPixbuf* statusItemPixbuf(const StatusItem& item);

}  // namespace brindlet
