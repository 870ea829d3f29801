/*
 * Makes mouse events by hand for a web view inside a note panel and passes them to GTK's
 * dispatcher in this process, so the X server's input shapes and stacking play no part. The query
 * and the sender both start from the same lookup, which gives nothing for a closed panel or a view
 * placed elsewhere, and both then answer false.
 */
#include "PanelMouse.h"

#include <gtk/gtk.h>

#include "NotePanelInternals.h"
#include "WebViewInternals.h"

namespace brindlet {
namespace {

// The view's widget when it is realized inside the panel's window.
GtkWidget* contentIn(const NotePanel& panel, const WebView& content) {
  GtkWidget* window = panelWindow(panel);
  GtkWidget* widget = webViewWidget(content);
  // A realized widget has its GdkWindow, which the sender relies on when it asks for origins.
  if (window == nullptr || widget == nullptr || !gtk_widget_get_realized(widget) ||
      gtk_widget_get_toplevel(widget) != window) {
    return nullptr;
  }
  return widget;
}

// Whether the view's own window selects the events of the mask.
bool contentHears(const NotePanel& panel, const WebView& content, GdkEventMask mask) {
  GtkWidget* widget = contentIn(panel, content);
  GdkWindow* target = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  // Comparing with the whole mask means one missing event type is enough for false.
  return target != nullptr && (gdk_window_get_events(target) & mask) == mask;
}

}  // namespace

bool panelAcceptsMouseMoved(const NotePanel& panel, const WebView& content) {
  return contentHears(
      panel, content,
      GdkEventMask(GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK));
}

bool sendPanelMouseEvent(NotePanel& panel, const WebView& content, PanelMouseEvent type,
                         Point windowPoint) {
  GtkWidget* widget = contentIn(panel, content);
  if (widget == nullptr) {
    return false;
  }
  GtkWidget* window = panelWindow(panel);
  GdkWindow* toplevel = gtk_widget_get_window(window);
  GdkWindow* target = gtk_widget_get_window(widget);
  // Window points count from the bottom edge; GDK's from the top.
  int rootX = 0;
  int rootY = 0;
  gdk_window_get_origin(toplevel, &rootX, &rootY);
  const double x = windowPoint.x;
  // With a height of 200, a point 30 above the bottom gives y = 170; if the panel's origin is at
  // root y 100 and the view's at 110, the event gets y_root 270 and y 160.
  const double y = gtk_widget_get_allocated_height(window) - windowPoint.y;
  int targetX = 0;
  int targetY = 0;
  gdk_window_get_origin(target, &targetX, &targetY);

  GdkEvent* event = nullptr;
  if (type == PanelMouseEvent::mouseMoved) {
    event = gdk_event_new(GDK_MOTION_NOTIFY);
    // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
    event->motion.window = GDK_WINDOW(g_object_ref(target));
    event->motion.send_event = TRUE;
    event->motion.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    event->motion.x = rootX + x - targetX;
    event->motion.y = rootY + y - targetY;
    event->motion.x_root = rootX + x;
    event->motion.y_root = rootY + y;
  } else {
    const bool down = type == PanelMouseEvent::leftMouseDown;
    event = gdk_event_new(down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.send_event = TRUE;
    event->button.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    event->button.x = rootX + x - targetX;
    event->button.y = rootY + y - targetY;
    event->button.x_root = rootX + x;
    event->button.y_root = rootY + y;
    event->button.button = 1;
    // The state tells what was held just before the event: nothing for the press, button 1 for its
    // release.
    event->button.state = down ? 0 : GDK_BUTTON1_MASK;
  }
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  // Handlers run before this returns, so the event can be freed right after; true means
  // dispatched, not that the page reacted.
  gtk_main_do_event(event);
  gdk_event_free(event);
  return true;
}

}  // namespace brindlet
