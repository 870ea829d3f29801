#pragma once

// The GTK side of a WebView, for other platform classes, GUI tests and benchmarks. The shell
// never includes this.

#include <gtk/gtk.h>

#include <cstddef>

#include "WebView.h"

namespace brindlet {

// The WebKitWebView widget (panels, overlays).
GtkWidget* webViewWidget(const WebView& view);

// Posts taken from the page but not yet handed on (tests: how much the view holds at once).
std::size_t webViewPostsWaiting(const WebView& view);

// Pieces of a long message not yet handed to WebKit (tests: that it goes over several turns).
std::size_t webViewPiecesWaiting(const WebView& view);

}  // namespace brindlet
