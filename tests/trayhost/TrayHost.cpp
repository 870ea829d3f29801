// A tiny system tray: owns _NET_SYSTEM_TRAY_S<screen>, embeds every icon that asks to dock and
// publishes its colours (_NET_SYSTEM_TRAY_COLORS), as desktop panels do. Light by default, dark
// with --dark (dark cells, light foreground), like the dark panels of many desktops; a client
// may switch it by setting _BRINDLET_TRAY_DARK (CARDINAL 1 or 0) on the manager window, which is
// the status-icon check's dark menu bar. --foreground RRGGBB publishes that foreground in both
// modes instead, for tests of a tray whose colours do not suit its cells; --no-colours publishes
// none, as tint2 and trayer do. --confirm-size also answers each docked icon with a synthetic
// ConfigureNotify of its size a moment after docking it, as tint2 does when it holds an icon to
// its cell.
// Prints "tray host ready" once it owns the selection; exits 1 when another tray owns it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long kRequestDock = 0;

struct Appearance {
  GdkRGBA cell;
  GdkRGBA foreground;
};

constexpr Appearance kLight{{0.965, 0.961, 0.957, 1.0}, {0.18, 0.19, 0.2, 1.0}};
constexpr Appearance kDark{{0.16, 0.16, 0.17, 1.0}, {0.93, 0.93, 0.93, 1.0}};

struct TrayHost {
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  GtkCssProvider* css = nullptr;
  Display* display = nullptr;
  Window owner = 0;
  Atom opcode = None;
  Atom darkRequest = None;
  bool dark = false;
  bool publishesColours = true;
  bool confirmsSize = false;
  std::optional<GdkRGBA> fixedForeground;
  std::vector<GtkWidget*> sockets;

  const Appearance& appearance() const { return dark ? kDark : kLight; }
};

void publishColours(TrayHost& host) {
  const Atom property = XInternAtom(host.display, "_NET_SYSTEM_TRAY_COLORS", False);
  if (!host.publishesColours) {
    XDeleteProperty(host.display, host.owner, property);
    return;
  }
  const GdkRGBA foreground = host.fixedForeground.value_or(host.appearance().foreground);
  auto channel = [](double value) { return long(value * 65535 + 0.5); };
  // Foreground, error, warning and success, each as 16-bit red, green and blue.
  const long colours[12] = {channel(foreground.red),
                            channel(foreground.green),
                            channel(foreground.blue),
                            0xffff,
                            0,
                            0,
                            0xffff,
                            0xaaaa,
                            0,
                            0,
                            0xaaaa,
                            0};
  XChangeProperty(host.display, host.owner, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(colours), 12);
}

// As desktop trays do, each cell has a background of its own for icons without a translucent
// visual to clear to (they take it parent-relative).
void paintCell(TrayHost& host, GtkWidget* socket) {
  GdkWindow* window = gtk_widget_get_window(socket);
  if (window == nullptr) {
    return;
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(window, &host.appearance().cell);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // The icon draws on what it takes from the cell: have it draw again.
  if (GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(socket))) {
    XClearArea(host.display, GDK_WINDOW_XID(plug), 0, 0, 0, 0, True);
  }
}

void applyAppearance(TrayHost& host) {
  const GdkRGBA& cell = host.appearance().cell;
  gchar* colour = gdk_rgba_to_string(&cell);
  const std::string rule = std::string("window { background-color: ") + colour + "; }";
  g_free(colour);
  gtk_css_provider_load_from_data(host.css, rule.c_str(), -1, nullptr);
  for (GtkWidget* socket : host.sockets) {
    paintCell(host, socket);
  }
  publishColours(host);
  XFlush(host.display);
}

// The icon's own size, told again as a window manager tells a client a size it kept.
gboolean confirmSize(gpointer data) {
  auto* socket = static_cast<GtkWidget*>(data);
  GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(socket));
  if (plug != nullptr) {
    Display* display = GDK_WINDOW_XDISPLAY(plug);
    XConfigureEvent event{};
    event.type = ConfigureNotify;
    event.send_event = True;
    event.display = display;
    event.event = GDK_WINDOW_XID(plug);
    event.window = GDK_WINDOW_XID(plug);
    event.width = gdk_window_get_width(plug);
    event.height = gdk_window_get_height(plug);
    event.above = None;
    XSendEvent(display, event.window, False, StructureNotifyMask,
               reinterpret_cast<XEvent*>(&event));
    XFlush(display);
  }
  g_object_unref(socket);
  return G_SOURCE_REMOVE;
}

void socketGone(GtkWidget* socket, gpointer data) {
  auto& sockets = static_cast<TrayHost*>(data)->sockets;
  std::erase(sockets, socket);
}

GdkFilterReturn onEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* host = static_cast<TrayHost*>(data);
  auto* event = static_cast<XEvent*>(native);
  if (event->type == PropertyNotify && event->xproperty.window == host->owner &&
      event->xproperty.atom == host->darkRequest) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    XGetWindowProperty(host->display, host->owner, host->darkRequest, 0, 1, False, XA_CARDINAL,
                       &type, &format, &count, &remaining, &value);
    if (value != nullptr && format == 32 && count == 1) {
      const bool dark = *reinterpret_cast<const long*>(value) != 0;
      if (dark != host->dark) {
        host->dark = dark;
        applyAppearance(*host);
      }
    }
    if (value != nullptr) {
      XFree(value);
    }
    return GDK_FILTER_CONTINUE;
  }
  if (event->type != ClientMessage || event->xclient.message_type != host->opcode ||
      event->xclient.data.l[1] != kRequestDock) {
    return GDK_FILTER_CONTINUE;
  }
  GtkWidget* socket = gtk_socket_new();
  gtk_box_pack_start(GTK_BOX(host->box), socket, FALSE, FALSE, 0);
  gtk_widget_show(socket);
  host->sockets.push_back(socket);
  g_signal_connect(socket, "destroy", G_CALLBACK(socketGone), host);
  paintCell(*host, socket);
  gtk_socket_add_id(GTK_SOCKET(socket), static_cast<Window>(event->xclient.data.l[2]));
  if (host->confirmsSize) {
    g_timeout_add(500, confirmSize, g_object_ref(socket));
  }
  // A socket whose icon goes away destroys itself (GTK's default "plug-removed").
  return GDK_FILTER_REMOVE;
}

std::optional<GdkRGBA> parseColour(const char* hex) {
  GdkRGBA colour;
  if (hex == nullptr || !gdk_rgba_parse(&colour, (std::string("#") + hex).c_str())) {
    return std::nullopt;
  }
  return colour;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  TrayHost host;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--dark") {
      host.dark = true;
    } else if (word == "--no-colours") {
      host.publishesColours = false;
    } else if (word == "--confirm-size") {
      host.confirmsSize = true;
    } else if (word == "--foreground" && i + 1 < argc && parseColour(argv[i + 1])) {
      host.fixedForeground = parseColour(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: brindlet-trayhost [--dark] [--foreground RRGGBB | --no-colours] "
                   "[--confirm-size]\n");
      return 2;
    }
  }
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    std::fprintf(stderr, "brindlet-trayhost: needs an X11 display\n");
    return 1;
  }
  host.display = GDK_DISPLAY_XDISPLAY(display);
  Display* xdisplay = host.display;
  const int screen = DefaultScreen(xdisplay);

  host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(host.window), "Tray");
  gtk_window_set_default_size(GTK_WINDOW(host.window), 120, 32);
  host.css = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(host.window),
                                 GTK_STYLE_PROVIDER(host.css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  host.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_container_add(GTK_CONTAINER(host.window), host.box);
  g_signal_connect(host.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(host.window);

  const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  Atom selection = XInternAtom(xdisplay, selectionName.c_str(), False);
  host.opcode = XInternAtom(xdisplay, "_NET_SYSTEM_TRAY_OPCODE", False);
  host.darkRequest = XInternAtom(xdisplay, "_BRINDLET_TRAY_DARK", False);
  GdkWindow* ownerWindow = gtk_widget_get_window(host.window);
  host.owner = GDK_WINDOW_XID(ownerWindow);
  gdk_window_set_events(
      ownerWindow, GdkEventMask(gdk_window_get_events(ownerWindow) | GDK_PROPERTY_CHANGE_MASK));

  long horizontal = 0;
  XChangeProperty(xdisplay, host.owner,
                  XInternAtom(xdisplay, "_NET_SYSTEM_TRAY_ORIENTATION", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&horizontal), 1);
  applyAppearance(host);
  if (XGetSelectionOwner(xdisplay, selection) != None) {
    std::fprintf(stderr, "brindlet-trayhost: another tray owns %s\n", selectionName.c_str());
    return 1;
  }
  const Time now = gdk_x11_get_server_time(ownerWindow);
  XSetSelectionOwner(xdisplay, selection, host.owner, now);
  if (XGetSelectionOwner(xdisplay, selection) != host.owner) {
    std::fprintf(stderr, "brindlet-trayhost: another tray owns %s\n", selectionName.c_str());
    return 1;
  }
  gdk_window_add_filter(nullptr, onEvent, &host);

  // Tell waiting icons that a manager is here.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = RootWindow(xdisplay, screen);
  manager.xclient.message_type = XInternAtom(xdisplay, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = static_cast<long>(now);
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(host.owner);
  XSendEvent(xdisplay, RootWindow(xdisplay, screen), False, StructureNotifyMask, &manager);
  XFlush(xdisplay);

  std::printf("tray host ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
