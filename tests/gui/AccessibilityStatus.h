/*
 * Reads and writes one D-Bus property through the standard Properties interface, each call
 * blocking for at most five seconds. Both functions use the session connection that GLib shares
 * across the process. They treat failure differently: the getter returns no value, while the
 * setter fails the running test.
 */
#pragma once

// The desktop's accessibility switch (org.a11y.Status.IsEnabled on the accessibility bus, which
// D-Bus activation starts on the test display's private session bus).

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>

#include "GLibHolders.h"
#include "GObjectPtr.h"

namespace brindlet::testing {

inline std::optional<bool> accessibilityEnabled() {
  auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  auto reply = GVariantPtr::sink(g_dbus_connection_call_sync(
      bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  if (!reply) {
    return std::nullopt;
  }
  // Get wraps the property in a variant, so the reply is "(v)". Unpacking "v" hands over a new
  // reference, which the holder below releases.
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  auto value = GVariantPtr::adopt(boxed);
  return g_variant_get_boolean(value.get()) != FALSE;
}

inline void setAccessibilityEnabled(bool enabled) {
  auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  GErrorOut error;
  auto reply = GVariantPtr::sink(g_dbus_connection_call_sync(
      bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(enabled)),
      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error.out()));
  // A fatal assertion leaves only this function; the calling test runs on unless it checks for the
  // failure.
  ASSERT_TRUE(reply) << (error ? error->message : "");
}

}  // namespace brindlet::testing
