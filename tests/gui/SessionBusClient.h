#pragma once

// A connection of the test's own to the session bus, standing in for a StatusNotifierItem host:
// it calls methods and reads properties while the main loop runs, so an item in this very
// process can answer, and it counts the signals it was asked to follow.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLibHolders.h"
#include "GObjectPtr.h"
#include "GuiTestSupport.h"

namespace brindlet::testing {

class SessionBusClient {
 public:
  SessionBusClient() {
    GErrorOut error;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (address) {
      connection_ = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
          address.get(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, error.out()));
    }
    EXPECT_TRUE(connection_) << (error ? error->message : "no session bus");
  }
  SessionBusClient(const SessionBusClient&) = delete;
  SessionBusClient& operator=(const SessionBusClient&) = delete;
  ~SessionBusClient() {
    for (const guint id : subscriptions_) {
      g_dbus_connection_signal_unsubscribe(connection_.get(), id);
    }
  }

  // The reply, or null after an error or `seconds` without one.
  GVariantPtr call(const std::string& destination, const std::string& path,
                   const std::string& interface, const std::string& method,
                   GVariant* parameters = nullptr, double seconds = 5) {
    struct Outcome {
      bool done = false;
      GVariantPtr reply;
    };
    // Shared with the callback, which may come after a test gave up waiting.
    auto outcome = std::make_shared<Outcome>();
    g_dbus_connection_call(
        connection_.get(), destination.c_str(), path.c_str(), interface.c_str(), method.c_str(),
        parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, int(seconds * 1000), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Outcome>> holder(
              static_cast<std::shared_ptr<Outcome>*>(data));
          (*holder)->reply = GVariantPtr::adopt(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
          (*holder)->done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    runUntil([&] { return outcome->done; }, seconds + 1);
    return outcome->reply;
  }

  // Sends the call and goes on at once: no reply is asked for or awaited.
  void callWithoutWaiting(const std::string& destination, const std::string& path,
                          const std::string& interface, const std::string& method,
                          GVariant* parameters) {
    g_dbus_connection_call(connection_.get(), destination.c_str(), path.c_str(), interface.c_str(),
                           method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
  }
  // Everything sent so far has left for the bus.
  void flush() { g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr); }

  bool nameHasOwner(const std::string& name) {
    auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "NameHasOwner", g_variant_new("(s)", name.c_str()));
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply.get(), "(b)", &owned);
    }
    return owned;
  }

  // Every property of an interface, by name.
  std::map<std::string, GVariantPtr> properties(const std::string& destination,
                                                const std::string& path,
                                                const std::string& interface) {
    std::map<std::string, GVariantPtr> found;
    auto reply = call(destination, path, "org.freedesktop.DBus.Properties", "GetAll",
                      g_variant_new("(s)", interface.c_str()));
    if (!reply) {
      return found;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(a{sv})", &iter);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(iter, "{&sv}", &key, &value)) {
      found[key] = GVariantPtr::adopt(value);
    }
    g_variant_iter_free(iter);
    return found;
  }

  // Counts a signal from now on; the count lives as long as this client.
  const int& follow(const std::string& interface, const std::string& signal) {
    counts_.push_back(std::make_unique<int>(0));
    int* count = counts_.back().get();
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        connection_.get(), nullptr, interface.c_str(), signal.c_str(), nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer data) { ++*static_cast<int*>(data); },
        count, nullptr));
    return *count;
  }

 private:
  GObjectPtr<GDBusConnection> connection_;
  std::vector<guint> subscriptions_;
  std::vector<std::unique_ptr<int>> counts_;
};

// The items the StatusNotifierWatcher lists, each as "bus name/object path".
inline std::vector<std::string> registeredStatusNotifierItems(SessionBusClient& bus) {
  std::vector<std::string> items;
  auto reply = bus.call(
      "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
      "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"));
  if (!reply) {
    return items;
  }
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  GVariantIter iter;
  g_variant_iter_init(&iter, value);
  const gchar* item = nullptr;
  while (g_variant_iter_next(&iter, "&s", &item)) {
    items.emplace_back(item);
  }
  g_variant_unref(value);
  return items;
}

}  // namespace brindlet::testing
