#include "OwnWindows.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "NotePanelInternals.h"
#include "Screens.h"

namespace brindlet {
namespace {

// The window's place in the global space as GTK last heard it (configure events); the place of
// an embedded window is relative to its host's, so it is asked from the server.
Rect frameOf(GtkWidget* toplevel, GdkWindow* window) {
  int x = 0;
  int y = 0;
  if (GTK_IS_PLUG(toplevel)) {
    gdk_window_get_origin(window, &x, &y);
  } else {
    gdk_window_get_position(window, &x, &y);
  }
  const Rect root{double(x), double(y), double(gdk_window_get_width(window)),
                  double(gdk_window_get_height(window))};
  return Screens::rootCoordinates().fromRoot(root);
}

// A pointer on the window's top pixel row reads as its maxY in the global space (y grows
// upwards), one on the row below its bottom as its minY.
bool holds(const Rect& frame, Point point) {
  return point.x >= frame.minX() && point.x < frame.maxX() && point.y > frame.minY() &&
         point.y <= frame.maxY();
}

}  // namespace

bool ownWindowTakesPointerAt(Point global, bool askServerForEmbedded) {
  GList* toplevels = gtk_window_list_toplevels();
  bool found = false;
  for (GList* entry = toplevels; entry != nullptr && !found; entry = entry->next) {
    auto* toplevel = GTK_WIDGET(entry->data);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (window == nullptr || !gtk_widget_get_mapped(toplevel)) {
      continue;
    }
    if (const auto panel = panelPointerInput(toplevel)) {
      found = !panel->ignoresMouseEvents && holds(panel->frame, global);
    } else if (!GTK_IS_PLUG(toplevel) || askServerForEmbedded) {
      found = holds(frameOf(toplevel, window), global);
    }
  }
  g_list_free(toplevels);
  return found;
}

}  // namespace brindlet
