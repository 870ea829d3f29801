#pragma once

// The GTK side of a WebView, for other platform classes, GUI tests and benchmarks. The shell
// never includes this.

#include <gtk/gtk.h>

#include "WebView.h"

namespace brindlet {

// The WebKitWebView widget (panels, overlays).
GtkWidget* webViewWidget(const WebView& view);

}  // namespace brindlet
