/*
 * Answers focus questions from GTK's own record of active windows, and passes the focus to any X
 * window by a message to the window manager.
 */
#include "WindowFocus.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "NotePanelInternals.h"

namespace brindlet {

bool applicationHasFocus() {
  GList* windows = gtk_window_list_toplevels();
  bool active = false;
  for (GList* item = windows; item != nullptr && !active; item = item->next) {
    active = gtk_window_is_active(GTK_WINDOW(item->data));
  }
  // The list is ours to free, the windows in it are not.
  g_list_free(windows);
  return active;
}

bool panelHasFocus(const NotePanel& panel) {
  GtkWidget* window = panelWindow(panel);
  return window != nullptr && gtk_window_is_active(GTK_WINDOW(window));
}

bool requestActiveWindow(unsigned long window) {
  GdkDisplay* display = gdk_display_get_default();
  if (window == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(xdisplay, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // a normal application
  // The time of the user's last action lets the window manager tell a wanted activation from focus
  // stealing.
  event.xclient.data.l[1] = static_cast<long>(gdk_x11_display_get_user_time(display));
  event.xclient.data.l[2] = 0;
  // Window managers listen on the root window with these masks. True below means the request was
  // sent, not that it was granted.
  XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(xdisplay);
  return true;
}

}  // namespace brindlet
