#pragma once

// The GtkApplication running in this process, for platform classes whose windows, menus and
// key bindings belong to it. The shell never includes this.

#include <gtk/gtk.h>

namespace brindlet {

// The primary instance's application once it has started; nullptr before, in a forwarding
// launch and where no application runs (in-process tests).
GtkApplication* runningApplication();

}  // namespace brindlet
