// Reduced motion from GTK's settings and the sleep notice from logind.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "GObjectPtr.h"
#include "GuiTestSupport.h"
#include "ReducedMotion.h"
#include "SleepObserver.h"

namespace brindlet {
namespace {

using brindlet::testing::runUntil;
using brindlet::testing::spin;

void setAnimations(bool enabled) {
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", gboolean(enabled), nullptr);
}

TEST(ReducedMotionTest, FollowsTheAnimationSettingLive) {
  setAnimations(true);
  EXPECT_FALSE(reducedMotion());
  std::vector<bool> changes;
  {
    ReducedMotionObserver observer([&](bool reduced) { changes.push_back(reduced); });
    setAnimations(false);
    EXPECT_TRUE(reducedMotion());
    setAnimations(true);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  }
  setAnimations(false);
  EXPECT_EQ(changes.size(), 2u);
  setAnimations(true);
}

// A private connection to the session bus (not the shared one the observer uses).
GDBusConnection* newSessionConnection() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!address) {
    return nullptr;
  }
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  return connection;
}

// A stand-in logind on the test session bus.
class SleepObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logind = newSessionConnection();
    if (!logind) {
      GTEST_SKIP() << "needs a session bus";
    }
    GVariant* reply = g_dbus_connection_call_sync(
        logind, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    ASSERT_TRUE(reply);
    g_variant_unref(reply);
  }
  void TearDown() override {
    if (logind) {
      g_dbus_connection_close_sync(logind, nullptr, nullptr);
      g_object_unref(logind);
    }
  }

  static void prepareForSleep(GDBusConnection* from, bool starting) {
    g_dbus_connection_emit_signal(from, nullptr, "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  g_variant_new("(b)", gboolean(starting)), nullptr);
    g_dbus_connection_flush_sync(from, nullptr, nullptr);
  }

  GDBusConnection* logind = nullptr;
};

TEST_F(SleepObserverTest, ReportsOnlyLogindsAnnouncedSleep) {
  int sleeps = 0;
  auto observer = SleepObserver::start([&] { ++sleeps; }, SleepObserver::Bus::session);
  ASSERT_TRUE(observer);
  // The match rule has reached the bus once a call made after it on the same (shared)
  // connection is answered: the bus takes a connection's messages in order.
  auto shared =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  ASSERT_TRUE(shared);
  GVariant* answer = g_dbus_connection_call_sync(
      shared.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer",
      "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  ASSERT_TRUE(answer) << "the bus never answered";
  g_variant_unref(answer);

  prepareForSleep(logind, false);  // waking up
  prepareForSleep(logind, true);
  ASSERT_TRUE(runUntil([&] { return sleeps == 1; }, 10));

  // The same signal from a client that is not logind is ignored.
  GDBusConnection* impostor = newSessionConnection();
  ASSERT_TRUE(impostor);
  prepareForSleep(impostor, true);
  g_dbus_connection_close_sync(impostor, nullptr, nullptr);
  g_object_unref(impostor);
  spin(0.3);  // a fixed wait: the impostor's signal must not count
  EXPECT_EQ(sleeps, 1);

  observer.reset();
  prepareForSleep(logind, true);
  spin(0.2);  // a fixed wait: a removed observer must not count
  EXPECT_EQ(sleeps, 1);
}

}  // namespace
}  // namespace brindlet
