/*
 * Publishes the status item on the session bus as a StatusNotifierItem and tracks whether a
 * watcher has accepted it. Connecting is asynchronous: once the bus is there, the object and its
 * menu are exported, then the item's own name is requested and the watcher's name is watched.
 * Those two answers meet in decide, which registers the item or gives up, and each change of state
 * is reported to the owner. Setters work at any time: they store the value and emit a signal if
 * the object is exported, and hosts then read the properties back.
 */
#include "StatusNotifierItem.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string_view>

#include "AppPaths.h"
#include "DesktopColorScheme.h"
#include "GObjectPtr.h"
#include "StatusMenuExport.h"
#include "StatusSymbol.h"

namespace brindlet {
namespace {

// Serves both as the watcher's bus name and as the interface of the registration call.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Hosts pick the pixmap nearest their cell; these cover the usual panel sizes.
constexpr std::array<int, 5> kPixmapSizes{16, 22, 24, 32, 48};
// A watcher that has not answered by then counts as a failed registration, which lets the owner
// fall back to its tray icon.
constexpr int kRegistrationTimeoutMs = 5000;

// The item opens our own popup on Activate (and on SecondaryActivate and ContextMenu, which a
// host calls on a middle click, and on a right click when it shows no menus); hosts that show
// menus open the one named by Menu instead.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

// A session bus we may use without starting one (GIO would autolaunch one under X11).
bool sessionBusReachable() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return true;
  }
  // Only the presence of the socket file is checked. Whether a connection succeeds is found out
  // later, in busReady.
  GCharPtr runtimeBus(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
  return g_file_test(runtimeBus.get(), G_FILE_TEST_EXISTS);
}

// A cancelled call may belong to an Impl that no longer exists, so the callbacks check this before
// they touch their data pointer.
bool cancelled(const GErrorOut& error) {
  return error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// Returns a floating reference, which the tuple or the property read that receives it takes over.
GVariant* emptyPixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// One pixmap: ARGB32 in network byte order, not premultiplied (the bitmap is straight RGBA).
GVariant* pixmapOf(const Bitmap& bitmap) {
  // Moves alpha to the front of each pixel: the RGBA bytes 10, 20, 30, 40 become 40, 10, 20, 30.
  // Writing single bytes keeps the order independent of the machine's endianness.
  std::string argb;
  argb.reserve(bitmap.rgba.size());
  for (std::size_t i = 0; i + 3 < bitmap.rgba.size(); i += 4) {
    argb.push_back(static_cast<char>(bitmap.rgba[i + 3]));
    argb.push_back(static_cast<char>(bitmap.rgba[i]));
    argb.push_back(static_cast<char>(bitmap.rgba[i + 1]));
    argb.push_back(static_cast<char>(bitmap.rgba[i + 2]));
  }
  // The variant copies the bytes, so the string may go when the function returns.
  GVariant* data =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guchar));
  return g_variant_new("(ii@ay)", bitmap.width, bitmap.height, data);
}

GVariantPtr symbolPixmaps(bool pinned, double alpha, const SymbolInks& inks) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const int size : kPixmapSizes) {
    // The tray icon's own drawing, so both kinds of item show the same symbol.
    g_variant_builder_add_value(&builder, pixmapOf(drawStatusSymbol(size, pinned, alpha, inks)));
  }
  // Sinking turns the builder's floating result into a reference the caller owns, so that the
  // pixmaps can be kept and served repeatedly.
  return GVariantPtr::sink(g_variant_builder_end(&builder));
}

}  // namespace

// Pinned and dimmed together give "brindlet-status-pinned-dimmed-symbolic". Hosts look the name up
// under IconThemePath, so the icon files there must follow this scheme.
std::string statusNotifierIconName(bool pinned, bool dimmed) {
  std::string name = "brindlet-status";
  if (pinned) {
    name += "-pinned";
  }
  if (dimmed) {
    name += "-dimmed";
  }
  return name + "-symbolic";
}

struct StatusNotifierItem::Impl {
  // Starts as undecided and moves to registering when the call goes out, then to registered or
  // unregistered by its result. Losing the name or the watcher leads to unregistered from any
  // state; a watcher that comes back starts registering again.
  enum class State { undecided, registering, registered, unregistered };

  Callbacks callbacks;
  std::string title;
  bool shown = true;
  bool pinned = false;
  double alpha = 1;
  SymbolInks inks = panelSymbolInks(ColorScheme::unknown);
  GVariantPtr pixmaps = GVariantPtr::sink(emptyPixmaps());
  // The desktop's light or dark preference, which the pixmaps' inks follow.
  std::unique_ptr<DesktopColorSchemeWatch> colorScheme;
  std::vector<StatusMenuItem> menuItems;
  std::unique_ptr<StatusMenuExport> menu;

  State state = State::undecided;
  // Covers only the wait for the bus. Each registration call gets its own cancellable, so one can
  // be dropped without the other.
  GObjectPtr<GCancellable> connecting = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<GCancellable> registering;
  GObjectPtr<GDBusConnection> bus;
  GDBusNodeInfo* node = nullptr;
  guint objectId = 0;
  guint ownerId = 0;
  guint watchId = 0;
  std::string busName;
  // What the bus has told so far: whether our name is ours, whether a watcher is there.
  std::optional<bool> nameOwned;
  std::optional<bool> watcherPresent;

  // The watch and the menu go first, as their callbacks point into this object. Cancelling makes
  // pending calls finish with an error their callbacks recognise, so they return without using the
  // freed pointer. The bus connection is a member and thus still valid while the object is
  // unregistered.
  ~Impl() {
    colorScheme.reset();
    menu.reset();
    g_cancellable_cancel(connecting.get());
    if (registering) {
      g_cancellable_cancel(registering.get());
    }
    if (watchId != 0) {
      g_bus_unwatch_name(watchId);
    }
    if (ownerId != 0) {
      g_bus_unown_name(ownerId);
    }
    if (objectId != 0) {
      g_dbus_connection_unregister_object(bus.get(), objectId);
    }
    if (node != nullptr) {
      g_dbus_node_info_unref(node);
    }
  }

  void setState(State next) {
    if (state == next) {
      return;
    }
    // Stored before the callback runs, because the owner asks isRegistered and isUndecided from
    // inside it.
    state = next;
    if (callbacks.onRegistrationChanged) {
      callbacks.onRegistrationChanged();
    }
  }

  // Takes over floating parameters in either case. Before the export there is nobody to tell, so
  // the signal is dropped; hosts read the current properties when they find the item.
  void emit(const char* signal, GVariant* parameters = nullptr) {
    if (bus && objectId != 0) {
      g_dbus_connection_emit_signal(bus.get(), nullptr, kItemPath, kItemInterface, signal,
                                    parameters, nullptr);
    } else if (parameters != nullptr) {
      // Sinking and then releasing frees the floating value that no signal consumed.
      g_variant_unref(g_variant_ref_sink(parameters));
    }
  }

  void stopRegistering() {
    if (registering) {
      g_cancellable_cancel(registering.get());
      registering.reset();
    }
  }

  // Registers once the name is ours and a watcher is there; gives up when either is missing.
  void decide() {
    // An empty optional means the bus has not answered yet and equals neither true nor false. If
    // the name is acquired first, this test and the next both leave the state undecided, until the
    // watcher's answer settles it.
    if (nameOwned == false || watcherPresent == false) {
      stopRegistering();
      setState(State::unregistered);
      return;
    }
    // A repeated notification must not send a second registration while one is under way or has
    // succeeded.
    if (nameOwned != true || watcherPresent != true || state == State::registering ||
        state == State::registered) {
      return;
    }
    registering = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    // Announced before the call, so the owner takes its tray icon away before a host can show this
    // item.
    setState(State::registering);
    g_dbus_connection_call(bus.get(), kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", busName.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kRegistrationTimeoutMs,
                           registering.get(), &Impl::registered, this);
  }

  static void registered(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GVariantPtr reply = GVariantPtr::adopt(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    // Must stay ahead of any use of data: after a cancellation the pointer may be stale.
    if (cancelled(error)) {
      return;  // replaced, or the item is gone
    }
    auto* self = static_cast<Impl*>(data);
    self->registering.reset();
    self->setState(reply ? State::registered : State::unregistered);
  }

  static void busReady(GObject*, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    auto connection = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, error.out()));
    if (cancelled(error)) {
      return;
    }
    auto* self = static_cast<Impl*>(data);
    if (!connection) {
      // Without a connection nothing more will arrive, so the state is settled here.
      self->setState(State::unregistered);
      return;
    }
    self->bus = std::move(connection);
    self->exportItem();
  }

  // The order matters: the object and the menu are in place before the name is requested and the
  // watcher is watched, so a host that hears of the item finds both.
  void exportItem() {
    node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // There is no setter, as the interface declares its properties read-only.
    static const GDBusInterfaceVTable vtable{&Impl::methodCalled, &Impl::propertyRead, nullptr, {}};
    objectId = g_dbus_connection_register_object(bus.get(), kItemPath, node->interfaces[0], &vtable,
                                                 this, nullptr, nullptr);
    if (objectId == 0) {
      setState(State::unregistered);
      return;
    }
    menu = std::make_unique<StatusMenuExport>([this](const std::string& action) {
      if (callbacks.onMenuChosen) {
        callbacks.onMenuChosen(action);
      }
    });
    // Rows set before the bus was ready have been waiting in menuItems.
    menu->setItems(menuItems);
    // Process 1234 gets "org.kde.StatusNotifierItem-1234-1", so several running instances do not
    // collide.
    busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    // Without queueing, a name that is already taken is reported through nameLost instead of
    // leaving the item waiting for it.
    ownerId = g_bus_own_name_on_connection(bus.get(), busName.c_str(),
                                           G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, &Impl::nameAcquired,
                                           &Impl::nameLost, this, nullptr);
    // GIO reports the initial situation too, present or absent, so watcherPresent gets a value
    // even if no watcher ever starts.
    watchId = g_bus_watch_name_on_connection(bus.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &Impl::watcherAppeared, &Impl::watcherVanished, this,
                                             nullptr);
  }

  static void nameAcquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->nameOwned = true;
    self->decide();
  }
  static void nameLost(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->nameOwned = false;
    self->decide();
  }
  static void watcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->watcherPresent = true;
    self->decide();
  }
  static void watcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->watcherPresent = false;
    self->decide();
  }

  static void methodCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::string_view name = method;
    // Scroll is answered like the others but has no effect.
    const bool opens = name == "Activate" || name == "SecondaryActivate" || name == "ContextMenu";
    gint x = 0;
    gint y = 0;
    if (opens) {
      g_variant_get(parameters, "(ii)", &x, &y);
    }
    // Answered first: opening the popup takes a while and the host need not wait for it.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (opens && self->callbacks.onActivate) {
      // The copy keeps the function alive while it runs, even if the handler replaces it or
      // destroys the item.
      auto onActivate = self->callbacks.onActivate;
      onActivate(x, y);
    }
  }

  // GDBus takes over the returned reference. Fresh floating values can be returned as they are,
  // while a cached one needs a reference of its own.
  static GVariant* propertyRead(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError** error, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::string_view name = property;
    if (name == "Category") {
      return g_variant_new_string("ApplicationStatus");
    }
    if (name == "Id") {
      return g_variant_new_string("brindlet");
    }
    if (name == "Title") {
      return g_variant_new_string(self->title.c_str());
    }
    if (name == "Status") {
      return g_variant_new_string(self->status());
    }
    if (name == "WindowId") {
      return g_variant_new_int32(0);
    }
    if (name == "ItemIsMenu") {
      // Asks hosts to call Activate on a left click instead of opening the menu.
      return g_variant_new_boolean(FALSE);
    }
    if (name == "IconName") {
      return g_variant_new_string(self->iconName().c_str());
    }
    if (name == "IconThemePath") {
      return g_variant_new_string((resourcesDirectory() / "icons").c_str());
    }
    if (name == "IconPixmap") {
      // The extra reference is for the caller; without it, the first read would release the cached
      // pixmaps.
      return g_variant_ref(self->pixmaps.get());
    }
    if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
      return emptyPixmaps();
    }
    if (name == "ToolTip") {
      // The title doubles as the tool tip's heading, which is why setTitle announces both.
      return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(), self->title.c_str(), "");
    }
    if (name == "Menu") {
      return g_variant_new_object_path(StatusMenuExport::kPath);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
  }

  // New pixmaps (and NewIcon) when the state or the inks changed.
  void drawSymbol(bool nextPinned, double nextAlpha, const SymbolInks& nextInks) {
    // Skips drawing all five sizes again when nothing visible changed, for instance when the owner
    // redraws its tray icon for a new size.
    if (pinned == nextPinned && alpha == nextAlpha && inks == nextInks) {
      return;
    }
    pinned = nextPinned;
    alpha = nextAlpha;
    inks = nextInks;
    pixmaps = symbolPixmaps(pinned, alpha, inks);
    // Emitted last, so a host that reads the properties in response gets the new name and pixmaps.
    emit("NewIcon");
  }

  const char* status() const { return shown ? "Active" : "Passive"; }
  // Any alpha below 1 selects the dimmed icon; the exact value shows only in the pixmaps.
  std::string iconName() const { return statusNotifierIconName(pinned, alpha < 1); }
};

StatusNotifierItem::StatusNotifierItem(Callbacks callbacks) : impl_(std::make_unique<Impl>()) {
  impl_->callbacks = std::move(callbacks);
  const bool busReachable = sessionBusReachable();
  Impl* impl = impl_.get();
  // The callback reads the scheme through the member, which is set only once the watch has been
  // constructed. The first inks are therefore fetched directly below.
  impl_->colorScheme = std::make_unique<DesktopColorSchemeWatch>(busReachable, [impl] {
    impl->drawSymbol(impl->pinned, impl->alpha, panelSymbolInks(impl->colorScheme->scheme()));
  });
  impl_->inks = panelSymbolInks(impl_->colorScheme->scheme());
  impl_->pixmaps = symbolPixmaps(impl_->pinned, impl_->alpha, impl_->inks);
  if (!busReachable) {
    // Set without setState, because the owner's callback uses its pointer to this item, and that
    // is not assigned until the constructor returns.
    impl_->state = Impl::State::unregistered;
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, impl_->connecting.get(), &Impl::busReady, impl_.get());
}

StatusNotifierItem::~StatusNotifierItem() = default;

void StatusNotifierItem::setTitle(const std::string& title) {
  if (impl_->title == title) {
    return;
  }
  impl_->title = title;
  impl_->emit("NewTitle");
  impl_->emit("NewToolTip");
}

// Hiding does not withdraw the registration; hosts are only told that the item turned passive.
void StatusNotifierItem::setShown(bool shown) {
  if (impl_->shown == shown) {
    return;
  }
  impl_->shown = shown;
  // Built after shown is stored, as status() derives its text from it.
  impl_->emit("NewStatus", g_variant_new("(s)", impl_->status()));
}

void StatusNotifierItem::setSymbol(bool pinned, double alpha) {
  // Keeps the current inks, which change only through the colour scheme watch.
  impl_->drawSymbol(pinned, alpha, impl_->inks);
}

void StatusNotifierItem::setMenu(std::vector<StatusMenuItem> items) {
  // Kept even without a menu, so that exportItem can fill it in later.
  impl_->menuItems = std::move(items);
  if (impl_->menu) {
    impl_->menu->setItems(impl_->menuItems);
  }
}

bool StatusNotifierItem::isRegistered() const {
  return impl_->state == Impl::State::registered;
}

bool StatusNotifierItem::isUndecided() const {
  // An unanswered registration counts as undecided, so the owner holds its tray icon back instead
  // of showing it briefly beside this item.
  return impl_->state == Impl::State::undecided || impl_->state == Impl::State::registering;
}

std::string StatusNotifierItem::iconName() const {
  return impl_->iconName();
}

}  // namespace brindlet
