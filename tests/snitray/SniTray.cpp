// A tiny StatusNotifierItem tray for test displays: the watcher (org.kde.StatusNotifierWatcher)
// and a host that shows every registered item in a small window, by its icon name when the
// item's theme path has it (as desktop panels do), else by its pixmap. On the button's release,
// a left click calls Activate and a middle click SecondaryActivate, with the pointer's position;
// a right click opens the item's menu when it publishes one (Menu, read through DBusMenu's
// AboutToShow and GetLayout, a chosen row sent back as a "clicked" Event), else calls
// ContextMenu.
// Prints "sni tray ready" once it owns the watcher's name; exits 1 when another watcher has it.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Runs the tray on one GTK main loop over one session bus connection, with a single Tray on main's
// stack that every callback reaches by pointer. A registration call creates an Item with its cell,
// its signal subscription and its name watch, then asks for the item's properties; the reply picks
// the image and notes the menu path. Clicks turn into D-Bus calls that do not block the loop.
// Replies can come after an item has gone, so pending requests and menu rows carry the item's key
// and look it up again. When an item's bus name vanishes, its callbacks and widgets are taken down
// before the Item is freed.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
// Both the size icons are loaded at and the target for choosing among pixmaps; a cell's image asks
// for 8 pixels more in each direction, 32 by 32.
constexpr int kIconSize = 24;

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg name="service" type="s" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg name="service" type="s" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

struct Tray;

// Held by unique_ptr in Tray's map, so its address stays the same from addItem to removeItem. The
// click handler and the NewIcon subscription rely on that, as they keep a raw pointer to it.
struct Item {
  Tray* tray = nullptr;
  std::string key;  // bus name and object path, as the watcher lists it
  std::string busName;
  std::string path;
  // Handles of the name watch and the NewIcon subscription, which removeItem needs to end both
  // before the Item is freed.
  guint nameWatch = 0;
  guint newIcon = 0;
  GtkWidget* cell = nullptr;
  GtkWidget* image = nullptr;
  std::string menuPath;  // empty while the item publishes no menu
  // The menu opened last, kept until the next layout replaces it or the item is removed; null
  // before the first one.
  GtkWidget* menu = nullptr;
};

struct Tray {
  GDBusConnection* bus = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  // Keyed by the same string as Item::key, which is also what the watcher's property and signals
  // publish.
  std::map<std::string, std::unique_ptr<Item>> items;
};

void emitWatcherSignal(Tray& tray, const char* signal, const std::string& key) {
  // The null destination makes this a broadcast, so any listener on the bus can receive it.
  g_dbus_connection_emit_signal(tray.bus, nullptr, "/StatusNotifierWatcher", kWatcherName, signal,
                                g_variant_new("(s)", key.c_str()), nullptr);
}

// ARGB32 in network byte order to a GdkPixbuf (RGBA).
GdkPixbuf* pixbufOfPixmap(GVariant* pixmap) {
  gint width = 0;
  gint height = 0;
  GVariant* data = nullptr;
  // "@ay" hands back a new reference to the byte array, which is released below once the pixels
  // are copied.
  g_variant_get(pixmap, "(ii@ay)", &width, &height, &data);
  gsize length = 0;
  const auto* argb = static_cast<const guchar*>(g_variant_get_fixed_array(data, &length, 1));
  GdkPixbuf* pixbuf = nullptr;
  // The size comes from another process, so it must match the bytes received before anything is
  // read: 24 by 24 needs exactly 2304 bytes. The cast to gsize comes first so that the product is
  // not computed in int. On a mismatch the result stays null.
  if (width > 0 && height > 0 && length == gsize(width) * height * 4) {
    pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    // Output rows are stepped by the pixbuf's own stride, while input rows are packed with no
    // padding.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const guchar* in = argb + (gsize(y) * width + x) * 4;
        guchar* pixel = out + y * stride + x * 4;
        // Input bytes are A, R, G, B and output bytes R, G, B, A, so alpha moves from first to
        // last: 80 11 22 33 becomes 11 22 33 80.
        pixel[0] = in[1];
        pixel[1] = in[2];
        pixel[2] = in[3];
        pixel[3] = in[0];
      }
    }
  }
  g_variant_unref(data);
  return pixbuf;
}

// The pixmap nearest the cell's size.
GdkPixbuf* pixbufOfPixmaps(GVariant* pixmaps) {
  GVariant* best = nullptr;
  int bestDistance = G_MAXINT;
  for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
    GVariant* pixmap = g_variant_get_child_value(pixmaps, i);
    gint width = 0;
    g_variant_get_child(pixmap, 0, "i", &width);
    // Only the width is compared. Widths 16, 22 and 48 give distances 8, 2 and 24, so 22 wins;
    // with 16 and 32 both are 8 away and the earlier one stays, as the test below is strict.
    const int distance = std::abs(width - kIconSize);
    if (distance < bestDistance) {
      if (best != nullptr) {
        g_variant_unref(best);
      }
      // The child's reference passes to best, so it is released when a nearer one replaces it or
      // after the conversion. An empty list leaves best null and gives a null pixbuf.
      best = pixmap;
      bestDistance = distance;
    } else {
      g_variant_unref(pixmap);
    }
  }
  GdkPixbuf* pixbuf = best != nullptr ? pixbufOfPixmap(best) : nullptr;
  if (best != nullptr) {
    g_variant_unref(best);
  }
  return pixbuf;
}

// The named icon from the item's theme path, recoloured like a symbolic icon of this window.
GdkPixbuf* pixbufOfName(const Item& item, const char* name, const char* themePath) {
  if (name == nullptr || *name == '\0') {
    return nullptr;
  }
  // A fresh theme for each lookup keeps one item's search path from affecting another's. The path
  // is appended to the default ones, so an icon installed on the system is found as well.
  GtkIconTheme* theme = gtk_icon_theme_new();
  if (themePath != nullptr && *themePath != '\0') {
    gtk_icon_theme_append_search_path(theme, themePath);
  }
  GdkPixbuf* pixbuf = nullptr;
  if (GtkIconInfo* info =
          gtk_icon_theme_lookup_icon(theme, name, kIconSize, GTK_ICON_LOOKUP_FORCE_SIZE)) {
    // A load error is dropped and leaves null, which makes iconRead fall back to the item's
    // pixmaps.
    pixbuf = gtk_icon_info_load_symbolic_for_context(info, gtk_widget_get_style_context(item.image),
                                                     nullptr, nullptr);
    g_object_unref(info);
  }
  g_object_unref(theme);
  return pixbuf;
}

// Names the item by key instead of by pointer, because the item may be removed while the call is
// under way.
struct IconRequest {
  Tray* tray;
  std::string key;
};

void iconRead(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership of what readIcon allocated, so each return below frees it.
  std::unique_ptr<IconRequest> request(static_cast<IconRequest*>(data));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  auto found = request->tray->items.find(request->key);
  // A failed call leaves the cell's image as it was; a reply for an item that has gone is just
  // released.
  if (reply == nullptr || found == request->tray->items.end()) {
    if (reply != nullptr) {
      g_variant_unref(reply);
    }
    return;
  }
  GVariant* properties = g_variant_get_child_value(reply, 0);
  const char* name = nullptr;
  const char* themePath = nullptr;
  // "&s" borrows the text from properties, so name and themePath are valid only until properties
  // is released at the end.
  g_variant_lookup(properties, "IconName", "&s", &name);
  g_variant_lookup(properties, "IconThemePath", "&s", &themePath);
  const char* menuPath = nullptr;
  // A path of "/" counts as no menu, so a right click on such an item goes to ContextMenu.
  if (g_variant_lookup(properties, "Menu", "&o", &menuPath) && std::string(menuPath) != "/") {
    found->second->menuPath = menuPath;
  }
  GdkPixbuf* pixbuf = pixbufOfName(*found->second, name, themePath);
  if (pixbuf == nullptr) {
    if (GVariant* pixmaps =
            g_variant_lookup_value(properties, "IconPixmap", G_VARIANT_TYPE("a(iiay)"))) {
      pixbuf = pixbufOfPixmaps(pixmaps);
      g_variant_unref(pixmaps);
    }
  }
  if (pixbuf != nullptr) {
    gtk_image_set_from_pixbuf(GTK_IMAGE(found->second->image), pixbuf);
    g_object_unref(pixbuf);
  } else {
    gtk_image_set_from_icon_name(GTK_IMAGE(found->second->image), "image-missing",
                                 GTK_ICON_SIZE_LARGE_TOOLBAR);
  }
  g_variant_unref(properties);
  g_variant_unref(reply);
}

void readIcon(Item& item) {
  // Fetches all properties in one call, so icon name, theme path, pixmaps and menu path come from
  // the same reply. The reply type is given so that an answer of another shape arrives as an
  // error, not as a variant iconRead would misread.
  g_dbus_connection_call(
      item.tray->bus, item.busName.c_str(), item.path.c_str(), "org.freedesktop.DBus.Properties",
      "GetAll", g_variant_new("(s)", kItemInterface), G_VARIANT_TYPE("(a{sv})"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, iconRead, new IconRequest{item.tray, item.key});
}

void newIcon(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
             gpointer data) {
  readIcon(*static_cast<Item*>(data));
}

// One per row, owned by the row's signal connection and deleted with it.
struct MenuRow {
  Tray* tray;
  std::string key;
  gint id;
};

void rowChosen(GtkMenuItem*, gpointer data) {
  const auto* row = static_cast<const MenuRow*>(data);
  // The item can vanish while its menu is open, so the key is looked up when the row is chosen.
  auto found = row->tray->items.find(row->key);
  if (found == row->tray->items.end()) {
    return;
  }
  const Item& item = *found->second;
  g_dbus_connection_call(
      row->tray->bus, item.busName.c_str(), item.menuPath.c_str(), kMenuInterface, "Event",
      g_variant_new("(isvu)", row->id, "clicked", g_variant_new_int32(0), guint(g_get_real_time())),
      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// The rows of a GetLayout reply as a menu: labels with their mnemonics, separators, and check
// marks as the item set them.
GtkWidget* menuOfLayout(Tray& tray, const std::string& key, GVariant* layout) {
  GtkWidget* menu = gtk_menu_new();
  // A layout is (id, properties, children), so index 2 holds the children. Only the root's direct
  // children become rows.
  GVariant* children = g_variant_get_child_value(layout, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    // Each child is wrapped in a variant of its own and has to be unboxed before its fields can be
    // read.
    GVariant* child = g_variant_get_variant(boxed);
    gint id = 0;
    g_variant_get_child(child, 0, "i", &id);
    GVariant* properties = g_variant_get_child_value(child, 1);
    const char* type = nullptr;
    // Stays an empty string when the row has no label, so the constructors below get valid text.
    const char* label = "";
    const char* toggle = nullptr;
    gint state = 0;
    g_variant_lookup(properties, "type", "&s", &type);
    g_variant_lookup(properties, "label", "&s", &label);
    g_variant_lookup(properties, "toggle-type", "&s", &toggle);
    g_variant_lookup(properties, "toggle-state", "i", &state);
    GtkWidget* row = nullptr;
    if (type != nullptr && std::string(type) == "separator") {
      row = gtk_separator_menu_item_new();
    } else if (toggle != nullptr && std::string(toggle) == "checkmark") {
      row = gtk_check_menu_item_new_with_mnemonic(label);
      // Must come before the signal is connected: setting a check item active emits "activate",
      // which would send the item a click nobody made.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(row), state == 1);
    } else {
      row = gtk_menu_item_new_with_mnemonic(label);
    }
    g_signal_connect_data(
        row, "activate", G_CALLBACK(rowChosen), new MenuRow{&tray, key, id},
        [](gpointer data, GClosure*) { delete static_cast<MenuRow*>(data); }, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), row);
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  gtk_widget_show_all(menu);
  return menu;
}

struct MenuRequest {
  Tray* tray;
  std::string key;
  // An owned copy, since GTK's event does not outlive the click handler and the reply comes later.
  // The destructor frees it, so a MenuRequest must not be copied.
  GdkEvent* trigger;  // the click that opens the menu
  ~MenuRequest() { gdk_event_free(trigger); }
};

void layoutRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<MenuRequest> request(static_cast<MenuRequest*>(data));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  auto found = request->tray->items.find(request->key);
  if (reply == nullptr || found == request->tray->items.end()) {
    if (reply != nullptr) {
      g_variant_unref(reply);
    }
    return;
  }
  Item& item = *found->second;
  // The reply is (revision, layout); the revision is not used.
  GVariant* layout = g_variant_get_child_value(reply, 1);
  // An item keeps one menu at a time, so the previous one is destroyed before its pointer is
  // overwritten.
  if (item.menu != nullptr) {
    gtk_widget_destroy(item.menu);
  }
  item.menu = menuOfLayout(*request->tray, request->key, layout);
  gtk_menu_attach_to_widget(GTK_MENU(item.menu), item.cell, nullptr);
  gtk_menu_popup_at_widget(GTK_MENU(item.menu), item.cell, GDK_GRAVITY_SOUTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, request->trigger);
  // The list is a new one but the rows belong to the menu, so only the list is freed. The printed
  // count includes separators.
  GList* rows = gtk_container_get_children(GTK_CONTAINER(item.menu));
  std::printf("menu of %s: %u rows\n", request->key.c_str(), g_list_length(rows));
  g_list_free(rows);
  std::fflush(stdout);
  g_variant_unref(layout);
  g_variant_unref(reply);
}

// As desktop hosts do: tell the item the menu is about to show, then read and show its rows.
void openMenu(Item& item, GdkEventButton* click) {
  // Its reply is not awaited. Messages from one connection to the same receiver keep their order,
  // so the item still gets AboutToShow before GetLayout.
  g_dbus_connection_call(item.tray->bus, item.busName.c_str(), item.menuPath.c_str(),
                         kMenuInterface, "AboutToShow", g_variant_new("(i)", 0), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  g_dbus_connection_call(
      item.tray->bus, item.busName.c_str(), item.menuPath.c_str(), kMenuInterface, "GetLayout",
      g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
      G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, layoutRead,
      new MenuRequest{item.tray, item.key, gdk_event_copy(reinterpret_cast<GdkEvent*>(click))});
}

gboolean clicked(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* item = static_cast<Item*>(data);
  if (event->button == 3 && !item->menuPath.empty()) {
    openMenu(*item, event);
    return TRUE;
  }
  // Buttons past the third map to null and send nothing, though the event still counts as handled.
  const char* method = event->button == 1   ? "Activate"
                       : event->button == 2 ? "SecondaryActivate"
                       : event->button == 3 ? "ContextMenu"
                                            : nullptr;
  if (method != nullptr) {
    g_dbus_connection_call(item->tray->bus, item->busName.c_str(), item->path.c_str(),
                           kItemInterface, method,
                           g_variant_new("(ii)", int(event->x_root), int(event->y_root)), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
  return TRUE;
}

void removeItem(Tray& tray, const std::string& key) {
  auto found = tray.items.find(key);
  if (found == tray.items.end()) {
    return;
  }
  Item& item = *found->second;
  // The subscription, the watch and the cell's click handler all lead back to this item, so they
  // are ended before the erase below frees it.
  g_dbus_connection_signal_unsubscribe(tray.bus, item.newIcon);
  g_bus_unwatch_name(item.nameWatch);
  if (item.menu != nullptr) {
    gtk_widget_destroy(item.menu);
  }
  gtk_widget_destroy(item.cell);
  std::printf("unregistered %s\n", key.c_str());
  std::fflush(stdout);
  emitWatcherSignal(tray, "StatusNotifierItemUnregistered", key);
  tray.items.erase(found);
}

struct Vanish {
  Tray* tray;
  std::string key;
};

// GIO also reports a name as vanished when nobody owns it at the time the watch starts, so an item
// registered under an unowned name is soon removed again.
void itemVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* vanish = static_cast<Vanish*>(data);
  removeItem(*vanish->tray, vanish->key);
}

void addItem(Tray& tray, const std::string& busName, const std::string& path) {
  // For example, ":1.42" and "/StatusNotifierItem" give ":1.42/StatusNotifierItem". Registering
  // the same pair again changes nothing and sends no second signal.
  const std::string key = busName + path;
  if (tray.items.count(key) != 0) {
    return;
  }
  auto item = std::make_unique<Item>();
  item->tray = &tray;
  item->key = key;
  item->busName = busName;
  item->path = path;
  // An image has no window of its own to receive button events, so an event box around it takes
  // them.
  item->cell = gtk_event_box_new();
  item->image = gtk_image_new();
  gtk_widget_set_size_request(item->image, kIconSize + 8, kIconSize + 8);
  gtk_container_add(GTK_CONTAINER(item->cell), item->image);
  gtk_widget_add_events(item->cell, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(item->cell, "button-release-event", G_CALLBACK(clicked), item.get());
  gtk_box_pack_start(GTK_BOX(tray.box), item->cell, FALSE, FALSE, 0);
  gtk_widget_show_all(item->cell);
  item->newIcon = g_dbus_connection_signal_subscribe(
      tray.bus, busName.c_str(), kItemInterface, "NewIcon", path.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, newIcon, item.get(), nullptr);
  item->nameWatch = g_bus_watch_name_on_connection(
      tray.bus, busName.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, itemVanished,
      new Vanish{&tray, key}, [](gpointer data) { delete static_cast<Vanish*>(data); });
  // Taken before the move, which leaves the local pointer null; the Item itself does not move.
  Item& added = *item;
  tray.items.emplace(key, std::move(item));
  // The item must be in the map by the time the reply is handled, as iconRead finds it there.
  readIcon(added);
  std::printf("registered %s\n", key.c_str());
  std::fflush(stdout);
  emitWatcherSignal(tray, "StatusNotifierItemRegistered", key);
}

void methodCalled(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer data) {
  auto& tray = *static_cast<Tray*>(data);
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (std::string(method) == "RegisterStatusNotifierItem") {
    // A service is a bus name (its item at the usual path) or an object path of the sender.
    if (service[0] == '/') {
      addItem(tray, sender, service);
    } else {
      addItem(tray, service, "/StatusNotifierItem");
    }
  }
  // Registering a host ends up here too and is simply acknowledged. The null value is an empty
  // reply, which the caller is waiting for.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* propertyRead(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* property, GError**, gpointer data) {
  auto& tray = *static_cast<Tray*>(data);
  const std::string name = property;
  if (name == "RegisteredStatusNotifierItems") {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    for (const auto& [key, item] : tray.items) {
      g_variant_builder_add(&keys, "s", key.c_str());
    }
    return g_variant_builder_end(&keys);
  }
  if (name == "IsStatusNotifierHostRegistered") {
    // This process is itself a host, so the answer does not depend on RegisterStatusNotifierHost
    // having been called.
    return g_variant_new_boolean(TRUE);
  }
  // The introspection data declares three properties, so the one left is ProtocolVersion.
  return g_variant_new_int32(0);
}

void nameAcquired(GDBusConnection*, const gchar*, gpointer) {
  std::printf("sni tray ready\n");
  // Output to a pipe is buffered in blocks, so without the flush a test waiting for this line
  // would not see it in time.
  std::fflush(stdout);
}

void nameLost(GDBusConnection*, const gchar*, gpointer) {
  std::fprintf(stderr, "brindlet-snitray: another watcher owns %s\n", kWatcherName);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Tray tray;
  GError* error = nullptr;
  tray.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (tray.bus == nullptr) {
    std::fprintf(stderr, "brindlet-snitray: no session bus: %s\n", error->message);
    return 1;
  }
  tray.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(tray.window), "SNI Tray");
  gtk_window_set_default_size(GTK_WINDOW(tray.window), 120, 32);
  tray.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_container_add(GTK_CONTAINER(tray.window), tray.box);
  g_signal_connect(tray.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(tray.window);

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // The setter is null because each declared property is read-only.
  static const GDBusInterfaceVTable vtable{methodCalled, propertyRead, nullptr, {}};
  // Registered before the name is requested, so a client that sees the name appear finds the
  // object already there.
  g_dbus_connection_register_object(tray.bus, "/StatusNotifierWatcher", node->interfaces[0],
                                    &vtable, &tray, nullptr, nullptr);
  // Without queueing, a name owned by someone else is reported to nameLost at once instead of
  // leaving this process waiting in line.
  g_bus_own_name_on_connection(tray.bus, kWatcherName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                               nameAcquired, nameLost, nullptr, nullptr);
  gtk_main();
  g_dbus_node_info_unref(node);
  return 0;
}
