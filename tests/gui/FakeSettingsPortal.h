/*
 * Registers an object and claims a bus name in the constructor, then answers calls from the main
 * loop of the thread that built it. Method calls all end in one static handler, which reads the
 * stored value; set() replaces that value before it sends the signal, so a listener that reads
 * again gets the new one. After construction a test must keep the loop running for calls to be
 * answered.
 */
#pragma once

// The desktop's settings portal as a test plays it on the private session bus: it owns
// org.freedesktop.portal.Desktop on a connection of its own and answers for one setting,
// `color-scheme` of `org.freedesktop.appearance` (ReadOne, and Read as older portals answer
// it), announcing each change with SettingChanged.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "GLibHolders.h"
#include "GObjectPtr.h"
#include "MainLoopRun.h"

namespace brindlet::testing {

class FakeSettingsPortal {
 public:
  // `withReadOne` false: a portal of the interface's first version, which has only Read.
  FakeSettingsPortal(std::optional<std::uint32_t> colorScheme, bool withReadOne = true)
      : colorScheme_(colorScheme), withReadOne_(withReadOne) {
    GErrorOut error;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (address) {
      connection_ = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
          address.get(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, error.out()));
    }
    // Both steps above fill the same error, so either failure is reported here. The ids and node_
    // are still zero on this early return, and the destructor skips them.
    if (!connection_) {
      ADD_FAILURE() << (error ? error->message : "no session bus");
      return;
    }
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable{&FakeSettingsPortal::called, nullptr, nullptr, {}};
    objectId_ = g_dbus_connection_register_object(connection_.get(), kPath, node_->interfaces[0],
                                                  &vtable, this, nullptr, nullptr);
    // The object is registered first, so a client that sees the name appear can call it at once.
    // The callback needs a running main loop; while another owner keeps the name, the wait below
    // runs out and fails.
    ownerId_ = g_bus_own_name_on_connection(
        connection_.get(), kName, G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) {
          static_cast<FakeSettingsPortal*>(data)->owned_ = true;
        },
        nullptr, this, nullptr);
    EXPECT_TRUE(runUntil([this] { return owned_; }, 5)) << "the portal's name was not ours";
  }
  // Both registrations hold `this` as their user data, so the object must stay at one address.
  FakeSettingsPortal(const FakeSettingsPortal&) = delete;
  FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;
  // Name and object are given up while connection_ is still held: members are released only after
  // this body.
  ~FakeSettingsPortal() {
    if (ownerId_ != 0) {
      g_bus_unown_name(ownerId_);
    }
    if (objectId_ != 0) {
      g_dbus_connection_unregister_object(connection_.get(), objectId_);
    }
    if (node_ != nullptr) {
      g_dbus_node_info_unref(node_);
    }
  }

  // A new value, announced as the portal announces it.
  void set(std::uint32_t colorScheme) {
    colorScheme_ = colorScheme;
    g_dbus_connection_emit_signal(
        connection_.get(), nullptr, kPath, kInterface, "SettingChanged",
        g_variant_new("(ssv)", kNamespace, kKey, g_variant_new_uint32(colorScheme)), nullptr);
    // Emitting only queues the message; the flush returns once it is written out.
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  }

  int reads() const { return reads_; }

 private:
  static constexpr const char* kName = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.Settings";
  static constexpr const char* kNamespace = "org.freedesktop.appearance";
  static constexpr const char* kKey = "color-scheme";
  // GDBus checks calls against this description and refuses wrong argument types itself, so the
  // handler can unpack two strings without a check.
  static constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg name="namespace" type="s" direction="in"/>
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg name="namespace" type="s" direction="in"/>
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg name="namespace" type="s"/>
      <arg name="key" type="s"/>
      <arg name="value" type="v"/>
    </signal>
  </interface>
</node>)xml";

  static void called(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<FakeSettingsPortal*>(data);
    const std::string_view name = method;
    // Counted before any refusal: a client that tries ReadOne on a first-version portal and falls
    // back to Read adds 2.
    ++self->reads_;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &space, &key);
    // The introspection data lists ReadOne either way, so the handler has to refuse it.
    if (name == "ReadOne" && !self->withReadOne_) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
      return;
    }
    // An empty colorScheme_ gets the same answer as an unknown key.
    if (std::string_view(space) != kNamespace || std::string_view(key) != kKey ||
        !self->colorScheme_) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
      return;
    }
    // With 1 stored, ReadOne answers a variant holding uint32 1, and Read a variant holding that
    // variant.
    GVariant* value = g_variant_new_uint32(*self->colorScheme_);
    // Read wraps the value in one variant more than ReadOne.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(v)", name == "Read" ? g_variant_new_variant(value) : value));
  }

  std::optional<std::uint32_t> colorScheme_;
  bool withReadOne_ = true;
  GObjectPtr<GDBusConnection> connection_;
  GDBusNodeInfo* node_ = nullptr;
  guint objectId_ = 0;
  guint ownerId_ = 0;
  bool owned_ = false;
  int reads_ = 0;
};

}  // namespace brindlet::testing
