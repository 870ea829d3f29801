// A tiny system tray: owns _NET_SYSTEM_TRAY_S<screen> and embeds every icon that asks to dock.
// Prints "tray host ready" once it owns the selection; exits 1 when another tray owns it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <string>

namespace {

constexpr long kRequestDock = 0;

struct TrayHost {
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  Atom opcode = None;
};

GdkFilterReturn onClientMessage(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* host = static_cast<TrayHost*>(data);
  auto* event = static_cast<XEvent*>(native);
  if (event->type != ClientMessage || event->xclient.message_type != host->opcode ||
      event->xclient.data.l[1] != kRequestDock) {
    return GDK_FILTER_CONTINUE;
  }
  GtkWidget* socket = gtk_socket_new();
  gtk_box_pack_start(GTK_BOX(host->box), socket, FALSE, FALSE, 0);
  gtk_widget_show(socket);
  // As desktop trays do, the cell has a background of its own for icons without a translucent
  // visual to clear to (they take it parent-relative).
  const GdkRGBA background{0.965, 0.961, 0.957, 1.0};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gtk_widget_get_window(socket), &background);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_socket_add_id(GTK_SOCKET(socket), static_cast<Window>(event->xclient.data.l[2]));
  // A socket whose icon goes away destroys itself (GTK's default "plug-removed").
  return GDK_FILTER_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    std::fprintf(stderr, "brindlet-trayhost: needs an X11 display\n");
    return 1;
  }
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const int screen = DefaultScreen(xdisplay);

  TrayHost host;
  host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(host.window), "Tray");
  gtk_window_set_default_size(GTK_WINDOW(host.window), 120, 32);
  host.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_container_add(GTK_CONTAINER(host.window), host.box);
  g_signal_connect(host.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(host.window);

  const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  Atom selection = XInternAtom(xdisplay, selectionName.c_str(), False);
  host.opcode = XInternAtom(xdisplay, "_NET_SYSTEM_TRAY_OPCODE", False);
  Window owner = GDK_WINDOW_XID(gtk_widget_get_window(host.window));

  long horizontal = 0;
  XChangeProperty(xdisplay, owner, XInternAtom(xdisplay, "_NET_SYSTEM_TRAY_ORIENTATION", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&horizontal),
                  1);
  if (XGetSelectionOwner(xdisplay, selection) != None) {
    std::fprintf(stderr, "brindlet-trayhost: another tray owns %s\n", selectionName.c_str());
    return 1;
  }
  const Time now = gdk_x11_get_server_time(gtk_widget_get_window(host.window));
  XSetSelectionOwner(xdisplay, selection, owner, now);
  if (XGetSelectionOwner(xdisplay, selection) != owner) {
    std::fprintf(stderr, "brindlet-trayhost: another tray owns %s\n", selectionName.c_str());
    return 1;
  }
  gdk_window_add_filter(nullptr, onClientMessage, &host);

  // Tell waiting icons that a manager is here.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = RootWindow(xdisplay, screen);
  manager.xclient.message_type = XInternAtom(xdisplay, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = static_cast<long>(now);
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(owner);
  XSendEvent(xdisplay, RootWindow(xdisplay, screen), False, StructureNotifyMask, &manager);
  XFlush(xdisplay);

  std::printf("tray host ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
