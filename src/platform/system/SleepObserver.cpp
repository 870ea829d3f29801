#include "SleepObserver.h"

#include <gio/gio.h>

#include "GObjectPtr.h"

namespace brindlet {

struct SleepObserver::Impl {
  GObjectPtr<GDBusConnection> bus;
  guint subscription = 0;
  std::function<void()> onWillSleep;

  ~Impl() {
    if (subscription != 0) {
      g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    }
  }

  static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
      return;
    }
    gboolean start = FALSE;
    g_variant_get(parameters, "(b)", &start);
    if (start) {                                        // false is sent after waking up
      auto fn = static_cast<Impl*>(data)->onWillSleep;  // may end the observer
      fn();
    }
  }
};

std::unique_ptr<SleepObserver> SleepObserver::start(std::function<void()> onWillSleep, Bus bus) {
  GErrorOut error;
  auto connection = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(
      bus == Bus::system ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!connection || !onWillSleep) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->bus = std::move(connection);
  impl->onWillSleep = std::move(onWillSleep);
  impl->subscription = g_dbus_connection_signal_subscribe(
      impl->bus.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager",
      "PrepareForSleep", "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &Impl::onSignal, impl.get(), nullptr);
  return std::unique_ptr<SleepObserver>(new SleepObserver(std::move(impl)));
}

SleepObserver::SleepObserver(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SleepObserver::~SleepObserver() = default;

}  // namespace brindlet
