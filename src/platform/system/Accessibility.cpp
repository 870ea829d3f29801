#include "Accessibility.h"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

constexpr int kTimeoutMs = 500;
constexpr std::size_t kRememberedApplications = 16;
constexpr const char* kFocusEvent = "object:state-changed:focused";

constexpr const char* kBusName = "org.a11y.Bus";
constexpr const char* kBusPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";

struct EventFree {
  void operator()(AtspiEvent* event) const { g_boxed_free(ATSPI_TYPE_EVENT, event); }
};
struct RangeFree {
  void operator()(AtspiRange* range) const { g_boxed_free(ATSPI_TYPE_RANGE, range); }
};
// An array of accessibles, each owned by the array's holder.
struct AccessibleArrayFree {
  void operator()(GArray* array) const {
    for (guint i = 0; i < array->len; ++i) {
      g_object_unref(g_array_index(array, AtspiAccessible*, i));
    }
    g_array_free(array, TRUE);
  }
};

// org.a11y.Status.IsEnabled; nothing when the accessibility bus launcher does not answer.
std::optional<bool> readIsEnabled(GDBusConnection* bus) {
  GErrorOut error;
  auto reply = GVariantPtr::sink(g_dbus_connection_call_sync(
      bus, kBusName, kBusPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kStatusInterface, "IsEnabled"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, error.out()));
  if (!reply) {
    return std::nullopt;
  }
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  auto value = GVariantPtr::adopt(boxed);
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) {
    return std::nullopt;
  }
  return g_variant_get_boolean(value.get()) != FALSE;
}

void enableAccessibility(GDBusConnection* bus) {
  GErrorOut error;
  auto reply = GVariantPtr::sink(g_dbus_connection_call_sync(
      bus, kBusName, kBusPath, "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", kStatusInterface, "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, error.out()));
}

std::optional<int> processIdOf(AtspiAccessible* accessible) {
  GErrorOut error;
  guint pid = atspi_accessible_get_process_id(accessible, error.out());
  if (error || pid == 0) {
    return std::nullopt;
  }
  return int(pid);
}

// The selection of one element; nothing when the element does not answer (gone, or hung past
// the timeout).
std::optional<FocusedSelection> readSelection(AtspiAccessible* element) {
  GErrorOut error;
  AtspiRole role = atspi_accessible_get_role(element, error.out());
  if (error) {
    return std::nullopt;
  }
  if (role == ATSPI_ROLE_PASSWORD_TEXT) {
    return FocusedSelection{FocusedSelection::Kind::secure, {}};
  }
  auto text = GObjectPtr<AtspiText>::adopt(atspi_accessible_get_text_iface(element));
  if (!text) {
    return FocusedSelection{};
  }
  gint count = atspi_text_get_n_selections(text.get(), error.out());
  if (error) {
    return std::nullopt;
  }
  if (count <= 0) {
    return FocusedSelection{FocusedSelection::Kind::text, {}};
  }
  std::unique_ptr<AtspiRange, RangeFree> range(
      atspi_text_get_selection(text.get(), 0, error.out()));
  if (error || !range) {
    return std::nullopt;
  }
  GCharPtr selected(
      atspi_text_get_text(text.get(), range->start_offset, range->end_offset, error.out()));
  if (error || !selected) {
    return std::nullopt;
  }
  return FocusedSelection{FocusedSelection::Kind::text, selected.get()};
}

// The first focused element in the tree of the application with that process id.
GObjectPtr<AtspiAccessible> queryFocusedElement(int processId) {
  auto desktop = GObjectPtr<AtspiAccessible>::adopt(atspi_get_desktop(0));
  if (!desktop) {
    return {};
  }
  GErrorOut error;
  gint count = atspi_accessible_get_child_count(desktop.get(), error.out());
  for (gint i = 0; i < count; ++i) {
    auto application = GObjectPtr<AtspiAccessible>::adopt(
        atspi_accessible_get_child_at_index(desktop.get(), i, error.out()));
    if (!application || processIdOf(application.get()) != processId) {
      continue;
    }
    auto collection = GObjectPtr<AtspiCollection>::adopt(
        atspi_accessible_get_collection_iface(application.get()));
    if (!collection) {
      return {};
    }
    auto states = GObjectPtr<AtspiStateSet>::adopt(atspi_state_set_new(nullptr));
    atspi_state_set_add(states.get(), ATSPI_STATE_FOCUSED);
    auto rule = GObjectPtr<AtspiMatchRule>::adopt(atspi_match_rule_new(
        states.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, nullptr,
        ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, FALSE));
    std::unique_ptr<GArray, AccessibleArrayFree> matches(atspi_collection_get_matches(
        collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, error.out()));
    if (!matches || matches->len == 0) {
      return {};
    }
    return GObjectPtr<AtspiAccessible>::retain(g_array_index(matches.get(), AtspiAccessible*, 0));
  }
  return {};
}

// libatspi joins the accessibility bus once per process, and its answer to the first try is
// final: after a failure it only says "already done", and any call then aborts the process.
// So the first answer is kept and asked for every time.
bool joinedAccessibilityBus() {
  static const bool joined = [] {
    const int status = atspi_init();  // 1: joined earlier in this process
    return status == 0 || status == 1;
  }();
  return joined;
}

}  // namespace

struct Accessibility::Impl {
  GObjectPtr<GDBusConnection> sessionBus;
  GObjectPtr<AtspiEventListener> focusListener;
  // The element that last gained focus, one per application, newest first.
  std::vector<GObjectPtr<AtspiAccessible>> recentFocus;

  ~Impl() {
    if (focusListener) {
      atspi_event_listener_deregister(focusListener.get(), kFocusEvent, nullptr);
    }
  }

  static void onFocusEvent(AtspiEvent* event, void* data) {
    std::unique_ptr<AtspiEvent, EventFree> owned(event);
    if (event->detail1 != 0 && event->source) {
      static_cast<Impl*>(data)->remember(event->source);
    }
  }

  void remember(AtspiAccessible* element) {
    AtspiApplication* application = element->parent.app;
    std::erase_if(recentFocus, [&](const GObjectPtr<AtspiAccessible>& known) {
      return known->parent.app == application;
    });
    recentFocus.insert(recentFocus.begin(), GObjectPtr<AtspiAccessible>::retain(element));
    if (recentFocus.size() > kRememberedApplications) {
      recentFocus.pop_back();
    }
  }

  GDBusConnection* bus() {
    if (!sessionBus) {
      sessionBus =
          GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    }
    return sessionBus.get();
  }

  // Joins the accessibility bus and starts listening for focus changes.
  bool connect() {
    if (focusListener) {
      return true;
    }
    if (!joinedAccessibilityBus()) {
      return false;
    }
    atspi_set_timeout(kTimeoutMs, -1);
    auto listener = GObjectPtr<AtspiEventListener>::adopt(
        atspi_event_listener_new(&onFocusEvent, this, nullptr));
    GErrorOut error;
    if (!atspi_event_listener_register(listener.get(), kFocusEvent, error.out())) {
      return false;
    }
    focusListener = std::move(listener);
    return true;
  }

  GObjectPtr<AtspiAccessible> rememberedFocus(int processId) {
    // A copy: focus events may arrive while a call waits for its answer.
    auto candidates = recentFocus;
    for (const auto& element : candidates) {
      if (processIdOf(element.get()) == processId) {
        return element;
      }
    }
    return {};
  }
};

Accessibility::Accessibility() : impl_(std::make_unique<Impl>()) {
  GDBusConnection* bus = impl_->bus();
  if (bus && readIsEnabled(bus).value_or(false)) {
    impl_->connect();
  }
}

Accessibility::~Accessibility() = default;

bool Accessibility::isTrusted(bool prompt) {
  GDBusConnection* bus = impl_->bus();
  if (!bus) {
    return false;
  }
  auto enabled = readIsEnabled(bus);
  if (!enabled) {
    return false;
  }
  if (!*enabled) {
    if (prompt) {
      enableAccessibility(bus);
    }
    return false;
  }
  return impl_->connect();
}

FocusedSelection Accessibility::focusedSelection(int processId) {
  if (!impl_->connect()) {
    return {};
  }
  if (auto remembered = impl_->rememberedFocus(processId)) {
    gint64 started = g_get_monotonic_time();
    if (auto selection = readSelection(remembered.get())) {
      return *selection;
    }
    // An application that let a call run into the timeout is not asked again: each call
    // would hold up the main loop as long.
    if (g_get_monotonic_time() - started >= kTimeoutMs * 900) {
      return {};
    }
  }
  if (auto queried = queryFocusedElement(processId)) {
    if (auto selection = readSelection(queried.get())) {
      return *selection;
    }
  }
  return {};
}

}  // namespace brindlet
