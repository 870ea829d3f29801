/*
 * Merges the portal's appearance value and the GTK theme into one ColorScheme and reports when the
 * result changes. The constructor settles on the theme's answer first, then listens to GTK's
 * settings and, if allowed, starts an asynchronous chain: get the bus, subscribe to changes, read
 * the current value. Portal answers and signals store the value, and they and the theme
 * notifications end in update(), which compares and calls back. Pending calls hold a bare Impl
 * pointer, so destruction cancels them and their callbacks check for that before using it.
 */
#include "DesktopColorScheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "GLibHolders.h"
#include "GObjectPtr.h"

namespace brindlet {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";
// A portal that is being started answers within this; one that never does leaves no preference.
constexpr int kReadTimeoutMs = 5000;

// A cancelled call still delivers its callback, by then possibly after Impl is gone. Callbacks
// must test this before they touch their data pointer.
bool cancelled(const GErrorOut& error) {
  return error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// The setting's number inside however many variants carry it (Read wraps it once more than
// ReadOne); nothing when it is no number.
std::optional<std::uint32_t> appearanceValue(GVariant* value) {
  // The added reference is the holder's own to release; the caller keeps its own. A value wrapped
  // twice around uint32 1 goes through the loop two times and yields 1.
  GVariantPtr inner = GVariantPtr::adopt(g_variant_ref(value));
  while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) {
    inner = GVariantPtr::adopt(g_variant_get_variant(inner.get()));
  }
  if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
    return g_variant_get_uint32(inner.get());
  }
  return std::nullopt;
}

}  // namespace

ColorScheme colorSchemeOf(std::optional<std::uint32_t> appearance, bool themeDark) {
  // An empty optional equals neither number, so it falls through to the theme just as 0 does.
  if (appearance == 1u) {
    return ColorScheme::dark;
  }
  if (appearance == 2u) {
    return ColorScheme::light;
  }
  return themeDark ? ColorScheme::dark : ColorScheme::unknown;
}

bool themePrefersDark() {
  GtkSettings* settings = gtk_settings_get_default();
  // There are no settings without a default screen; that counts as not dark.
  if (settings == nullptr) {
    return false;
  }
  gboolean preferDark = FALSE;
  gchar* theme = nullptr;
  // g_object_get hands out a copy of the string, which is why it is freed below.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme,
               nullptr);
  std::string name = theme != nullptr ? theme : "";
  g_free(theme);
  // tolower is undefined for negative values, hence the unsigned char parameter for theme names
  // with non-ASCII bytes.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return preferDark || name.find("dark") != std::string::npos;
}

struct DesktopColorSchemeWatch::Impl {
  std::function<void()> changed;
  // Last value heard from the portal; empty until one arrives or when it was not a number.
  std::optional<std::uint32_t> appearance;
  ColorScheme current = ColorScheme::unknown;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<GDBusConnection> bus;
  guint subscription = 0;
  SignalConnection preferDark;
  SignalConnection themeName;

  // Cancelling marks the calls still under way, so their callbacks leave this object alone. A
  // non-zero subscription implies that bus is set, as busReady assigns both together.
  ~Impl() {
    g_cancellable_cancel(cancellable.get());
    if (subscription != 0) {
      g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    }
  }

  // Recomputes from both sources, so it may be called after any event; repeated or irrelevant
  // notifications end at the comparison.
  void update() {
    const ColorScheme now = colorSchemeOf(appearance, themePrefersDark());
    if (now != current) {
      // Stored before the callback, so scheme() already returns the new value inside it.
      current = now;
      changed();
    }
  }

  static void busReady(GObject*, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    auto connection = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, error.out()));
    if (cancelled(error) || !connection) {
      return;
    }
    // Safe to use only past the check above, when the call was not cancelled.
    auto* self = static_cast<Impl*>(data);
    self->bus = std::move(connection);
    // Heard before the first read, so no change slips between the two.
    self->subscription = g_dbus_connection_signal_subscribe(
        self->bus.get(), kPortalName, kSettingsInterface, "SettingChanged", kPortalPath,
        kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::settingChanged, self, nullptr);
    self->read("ReadOne", &Impl::readOne);
  }

  // Needs bus to be set. The call takes over the floating parameters, and the reply's type is left
  // open, to be checked by whoever unpacks it.
  void read(const char* method, GAsyncReadyCallback done) {
    g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                           g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs, cancellable.get(), done, this);
  }

  // ReadOne came with version 2 of the interface; older portals have only Read.
  static void readOne(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GVariantPtr reply = GVariantPtr::adopt(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (cancelled(error)) {
      return;
    }
    auto* self = static_cast<Impl*>(data);
    // Only an unknown method leads to the older call; any other error goes to answered() as an
    // empty reply.
    if (!reply && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      self->read("Read", &Impl::readOld);
      return;
    }
    self->answered(reply);
  }
  static void readOld(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GVariantPtr reply = GVariantPtr::adopt(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (!cancelled(error)) {
      static_cast<Impl*>(data)->answered(reply);
    }
  }

  // No portal, or no such setting: no preference.
  void answered(const GVariantPtr& reply) {
    // A failed read leaves appearance as it was, so a value already delivered by the signal
    // survives.
    if (reply && g_variant_n_children(reply.get()) == 1) {
      GVariantPtr value = GVariantPtr::adopt(g_variant_get_child_value(reply.get(), 0));
      appearance = appearanceValue(value.get());
    }
    update();
  }

  static void settingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, gpointer data) {
    // g_variant_get requires a matching type, so a signal of another shape is dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
      return;
    }
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from parameters and must not be freed; the variant comes with a
    // reference of its own, which the holder releases.
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    GVariantPtr held = GVariantPtr::adopt(value);
    // The subscription already filters on the namespace, but other keys in it still arrive here.
    if (std::string_view(space) != kAppearanceNamespace ||
        std::string_view(key) != kColorSchemeKey) {
      return;
    }
    auto* self = static_cast<Impl*>(data);
    self->appearance = appearanceValue(held.get());
    self->update();
  }

  static void settingNotified(GObject*, GParamSpec*, gpointer data) {
    static_cast<Impl*>(data)->update();
  }
};

DesktopColorSchemeWatch::DesktopColorSchemeWatch(bool useSessionBus, std::function<void()> changed)
    : impl_(std::make_unique<Impl>()) {
  impl_->changed = std::move(changed);
  // Set directly rather than through update(), so the callback does not run during construction.
  impl_->current = colorSchemeOf(std::nullopt, themePrefersDark());
  if (GtkSettings* settings = gtk_settings_get_default()) {
    impl_->preferDark = SignalConnection(
        settings, g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                                   G_CALLBACK(Impl::settingNotified), impl_.get()));
    impl_->themeName = SignalConnection(
        settings, g_signal_connect(settings, "notify::gtk-theme-name",
                                   G_CALLBACK(Impl::settingNotified), impl_.get()));
  }
  // Returns at once; until the portal answers from the main loop, scheme() rests on the theme
  // alone.
  if (useSessionBus) {
    g_bus_get(G_BUS_TYPE_SESSION, impl_->cancellable.get(), &Impl::busReady, impl_.get());
  }
}

// Defined where Impl is complete, as unique_ptr requires.
DesktopColorSchemeWatch::~DesktopColorSchemeWatch() = default;

ColorScheme DesktopColorSchemeWatch::scheme() const {
  return impl_->current;
}

}  // namespace brindlet
