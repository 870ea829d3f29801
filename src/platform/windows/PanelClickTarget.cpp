#include "PanelClickTarget.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>

#include "Handles.h"
#include "NotePanelInternals.h"

namespace brindlet {
namespace {

// The window's input shape on the server (its whole area when none is set) holds the pixel.
bool inputShapeContains(Display* display, Window window, int x, int y) {
  int count = 0;
  int ordering = 0;
  UniqueHandle<XRectangle, XFree> rectangles(
      XShapeGetRectangles(display, window, ShapeInput, &count, &ordering));
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rectangles.get()[i];
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
      return true;
    }
  }
  return false;
}

// Walks from the root down through the mapped windows that take input at the root position, as
// the server does for a pointer event; whether `window` is on that path.
bool onPathAtRootPoint(Display* display, Window window, int rootX, int rootY) {
  const Window root = DefaultRootWindow(display);
  Window current = root;
  // Deep enough for any frame, client and child window chain.
  for (int depth = 0; depth < 64; ++depth) {
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, root, current, rootX, rootY, &x, &y, &child)) {
      return false;
    }
    if (current == window) {
      return true;
    }
    if (child == None) {
      return false;
    }
    current = child;
  }
  return false;
}

}  // namespace

bool panelReceivesClickAt(const NotePanel& panel, Point windowPoint) {
  GtkWidget* widget = panelWindow(panel);
  if (widget == nullptr || !gtk_widget_get_mapped(widget)) {
    return false;
  }
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  if (gdkWindow == nullptr || !GDK_IS_X11_WINDOW(gdkWindow)) {
    return false;
  }
  GdkDisplay* gdkDisplay = gdk_window_get_display(gdkWindow);
  Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
  const Window window = gdk_x11_window_get_xid(gdkWindow);
  // Window points count from the bottom edge in logical pixels; X from the top in device pixels.
  const int scale = gdk_window_get_scale_factor(gdkWindow);
  const int x = int(std::floor(windowPoint.x * scale));
  const int y = int(std::floor((gdk_window_get_height(gdkWindow) - windowPoint.y) * scale));

  // The window may vanish between two requests.
  gdk_x11_display_error_trap_push(gdkDisplay);
  bool receives = false;
  if (inputShapeContains(display, window, x, y)) {
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    if (XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                              &child)) {
      receives = onPathAtRootPoint(display, window, rootX, rootY);
    }
  }
  if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
    return false;
  }
  return receives;
}

}  // namespace brindlet
