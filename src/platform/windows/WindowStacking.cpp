/*
 * Compares the places of two mapped panels in a bottom-to-top list of X windows, and asks for one
 * to be put over the other. Which list counts depends on the upper panel: the window manager's
 * published one for a managed window, the root's children for an override-redirect one. In the
 * second case both windows are first traced up to their root child, since a managed window usually
 * sits inside a frame. A window missing from the list makes the answer false.
 */
#include "WindowStacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "Handles.h"
#include "NotePanelInternals.h"

namespace brindlet {
namespace {

// The rest of the code makes Xlib calls on the result, so a window of another GDK backend counts
// as none.
GdkWindow* mappedWindowOf(const NotePanel& panel) {
  GtkWidget* widget = panelWindow(panel);
  if (!widget || !gtk_widget_get_mapped(widget)) {
    return nullptr;
  }
  GdkWindow* window = gtk_widget_get_window(widget);
  return window && GDK_IS_X11_WINDOW(window) ? window : nullptr;
}

std::vector<Window> stackingOrder(Display* display) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  // The length is in 32-bit units, so up to 4096 windows are read.
  const int status = XGetWindowProperty(
      display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False),
      0, 4096, False, XA_WINDOW, &actualType, &format, &count, &remaining, &raw);
  // Takes over the buffer before the checks, so the early return frees it too.
  UniqueHandle<unsigned char, XFree> data(raw);
  if (status != Success || !data || format != 32 || actualType != XA_WINDOW) {
    return {};
  }
  // Xlib hands out format-32 items as longs, 8 bytes each on 64-bit Linux, so they must not be
  // read as 32-bit integers.
  const long* values = reinterpret_cast<const long*>(data.get());
  return std::vector<Window>(values, values + count);
}

std::optional<std::size_t> positionOf(const std::vector<Window>& order, Window window) {
  const auto found = std::find(order.begin(), order.end(), window);
  if (found == order.end()) {
    return std::nullopt;
  }
  return std::size_t(found - order.begin());
}

// Override-redirect tells the window manager to leave a window alone. A failed query counts as
// managed.
bool unmanaged(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.override_redirect;
}

// The root's child that holds `window`: the window itself, or the frame a window manager put
// it in.
std::optional<Window> rootChildOf(Display* display, Window window) {
  // Climbs one parent at a time: for a client in a frame, the client's parent is the frame, the
  // frame's parent is the root, and the frame is returned.
  for (Window current = window;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) {
      return std::nullopt;
    }
    UniqueHandle<Window, XFree> owned(children);
    if (parent == root) {
      return current;
    }
    current = parent;
  }
}

// The root's children, bottom to top.
std::vector<Window> serverStackingOrder(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return {};
  }
  UniqueHandle<Window, XFree> owned(children);
  return std::vector<Window>(children, children + count);
}

// An unmanaged window stands where the server stacks it, among the window manager's frames.
bool stacksAboveUnmanaged(GdkWindow* upper, GdkWindow* lower) {
  GdkDisplay* display = gdk_window_get_display(upper);
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  // A window can vanish between these queries, and an untrapped X error would end the process.
  // With the trap the query fails and the answer becomes false.
  gdk_x11_display_error_trap_push(display);
  const auto upperChild = rootChildOf(xdisplay, gdk_x11_window_get_xid(upper));
  const auto lowerChild = rootChildOf(xdisplay, gdk_x11_window_get_xid(lower));
  const auto order = serverStackingOrder(xdisplay);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (!upperChild || !lowerChild) {
    return false;
  }
  const auto upperAt = positionOf(order, *upperChild);
  const auto lowerAt = positionOf(order, *lowerChild);
  return upperAt && lowerAt && *upperAt > *lowerAt;
}

}  // namespace

bool panelStacksAbove(const NotePanel& upper, const NotePanel& lower) {
  GdkWindow* upperWindow = mappedWindowOf(upper);
  GdkWindow* lowerWindow = mappedWindowOf(lower);
  // This test comes first because the checks below rely on the window manager, which does not
  // handle an override-redirect window.
  if (upperWindow && lowerWindow &&
      unmanaged(gdk_x11_display_get_xdisplay(gdk_window_get_display(upperWindow)),
                gdk_x11_window_get_xid(upperWindow))) {
    return stacksAboveUnmanaged(upperWindow, lowerWindow);
  }
  // Without the keep-above state the answer is false, however high the panel stands at the moment.
  if (!upperWindow || !lowerWindow ||
      !(gdk_window_get_state(upperWindow) & GDK_WINDOW_STATE_ABOVE)) {
    return false;
  }
  GdkDisplay* display = gdk_window_get_display(upperWindow);
  const auto order = stackingOrder(gdk_x11_display_get_xdisplay(display));
  const auto upperAt = positionOf(order, gdk_x11_window_get_xid(upperWindow));
  const auto lowerAt = positionOf(order, gdk_x11_window_get_xid(lowerWindow));
  // With the order {10, 20, 30}, upper 30 is at 2 and lower 10 at 0, so true. The same window
  // twice gives equal places and false.
  return upperAt && lowerAt && *upperAt > *lowerAt;
}

void stackPanelAbove(NotePanel& upper, const NotePanel& lower) {
  GdkWindow* upperWindow = mappedWindowOf(upper);
  GdkWindow* lowerWindow = mappedWindowOf(lower);
  if (upperWindow && lowerWindow) {
    // TRUE places the first window above the second; FALSE would place it below.
    gdk_window_restack(upperWindow, lowerWindow, TRUE);
  }
}

}  // namespace brindlet
