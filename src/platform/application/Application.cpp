/*
 * Runs the GtkApplication life cycle: launch, activation by later launches, named actions and an
 * orderly end. Handlers and actions set before run are kept in Impl, and run connects them to a
 * new GtkApplication and turns its loop. Signals, terminate and the loop's own shutdown meet in
 * runWillTerminate, which calls the termination handler once. Impl is the data pointer of the GLib
 * callbacks, so signal sources and handlers are removed before it goes away.
 */
#include "Application.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GObjectPtr.h"
#include "TerminationWatch.h"

namespace brindlet {
namespace {

// Whether a session bus answers, without autolaunching one.
bool sessionBusAvailable() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  bool hasAddress = address && *address;
  GCharPtr runtimeBus(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
  // With neither an address nor a bus socket, asking GLib for the connection could start a bus, so
  // the answer is given before that.
  if (!hasAddress && !g_file_test(runtimeBus.get(), G_FILE_TEST_EXISTS)) {
    return false;
  }
  GObjectPtr<GDBusConnection> bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  return static_cast<bool>(bus);
}

// The name after "--action", when a launch asks for one.
std::optional<std::string> requestedAction(int argc, char** argv) {
  // The bound leaves room for the value, so a trailing "--action" is ignored. The first pair found
  // wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--action") {
      return std::string(argv[i + 1]);
    }
  }
  return std::nullopt;
}

}  // namespace

struct Application::Impl {
  GObjectPtr<GtkApplication> app;
  std::function<void()> onFinishLaunching;
  std::function<void()> onReopen;
  std::function<void()> onWillTerminate;
  bool launched = false;
  bool firstActivationSeen = false;
  // Set once and never cleared; from then on actions and reopen requests are ignored.
  bool terminating = false;
  // Pairs the hold taken in startup with one release, even if terminate is called twice.
  bool held = false;
  std::vector<guint> signalSources;
  // Hears the same signals while onFinishLaunching keeps the loop from turning.
  std::unique_ptr<TerminationWatch> terminationWatch;
  std::map<std::string, std::function<void()>> actions;
  // The modal alert being shown, if any: a termination request ends it.
  GtkDialog* alert = nullptr;

  void exportAction(const std::string& name) {
    // Before run there is no application yet. The handler waits in the actions map, and run
    // exports it later.
    if (!app || !g_action_name_is_valid(name.c_str())) {
      return;
    }
    auto action = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(name.c_str(), nullptr));
    g_signal_connect(action.get(), "activate", G_CALLBACK(actionActivated), this);
    g_action_map_add_action(G_ACTION_MAP(app.get()), G_ACTION(action.get()));
  }

  static void actionActivated(GSimpleAction* action, GVariant*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    // The handler is looked up by name at activation, so one replaced through addAction takes
    // effect at once.
    const auto found = impl->actions.find(g_action_get_name(G_ACTION(action)));
    if (found != impl->actions.end() && found->second && !impl->terminating) {
      found->second();
    }
  }

  static void startup(GApplication* app, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    // The fan may be hidden with no window at all: keep the loop alive ourselves.
    g_application_hold(app);
    impl->held = true;
    // Set before onFinishLaunching, so that terminate already works when called from that handler.
    impl->launched = true;
    for (int signalNumber : {SIGINT, SIGTERM}) {
      impl->signalSources.push_back(g_unix_signal_add(signalNumber, onSignal, impl));
    }
    impl->terminationWatch = std::make_unique<TerminationWatch>();
    if (impl->onFinishLaunching) {
      impl->onFinishLaunching();
    }
    // From here on the loop turns and handles the signals itself.
    impl->terminationWatch.reset();
  }

  static void activate(GApplication*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    // The launch itself activates once; later activations come from another launch.
    if (!impl->firstActivationSeen) {
      impl->firstActivationSeen = true;
      return;
    }
    if (impl->onReopen && !impl->terminating) {
      impl->onReopen();
    }
  }

  static void shutdown(GApplication*, gpointer data) {
    // Covers a loop that ended without terminate; after terminate the flag makes this do nothing.
    static_cast<Impl*>(data)->runWillTerminate();
  }

  static gboolean onSignal(gpointer data) {
    static_cast<Impl*>(data)->terminate();
    // Keeps the source alive, so that its id is still valid when removeSignalSources removes it.
    return G_SOURCE_CONTINUE;
  }

  void runWillTerminate() {
    if (terminating) {
      return;
    }
    // Set before the handler runs, so a handler that calls terminate does not start itself again.
    terminating = true;
    if (onWillTerminate) {
      onWillTerminate();
    }
  }

  void terminate() {
    // Nothing to end before startup or after run has returned.
    if (!launched) {
      return;
    }
    runWillTerminate();
    // The alert's own loop would keep the process waiting for OK after the shut-down steps.
    if (alert != nullptr) {
      gtk_dialog_response(alert, GTK_RESPONSE_DELETE_EVENT);
    }
    if (held) {
      held = false;
      g_application_release(G_APPLICATION(app.get()));
    }
    g_application_quit(G_APPLICATION(app.get()));
  }

  void removeSignalSources() {
    for (guint id : signalSources) {
      g_source_remove(id);
    }
    signalSources.clear();
  }
};

Application::Application() : impl_(std::make_unique<Impl>()) {}

Application::~Application() {
  // The sources carry a pointer to Impl, so they must go before it is destroyed. After a completed
  // run the list is already empty.
  impl_->removeSignalSources();
}

void Application::setOnFinishLaunching(std::function<void()> handler) {
  impl_->onFinishLaunching = std::move(handler);
}

void Application::setOnReopen(std::function<void()> handler) {
  impl_->onReopen = std::move(handler);
}

void Application::addAction(const std::string& name, std::function<void()> handler) {
  impl_->actions[name] = std::move(handler);
  impl_->exportAction(name);
}

bool Application::hasAction(const std::string& name) const {
  return impl_->app && g_action_group_has_action(G_ACTION_GROUP(impl_->app.get()), name.c_str());
}

// Holds a reference of its own, so the connection is still there when the destructor gives the
// name back.
struct Application::LaunchRouting::Bus {
  GObjectPtr<GDBusConnection> connection;
};

Application::LaunchRouting::LaunchRouting(std::unique_ptr<Bus> bus) : bus_(std::move(bus)) {}

// Gives the bus name back with a blocking call, so later launches no longer find this process
// through it. The reply is not examined.
Application::LaunchRouting::~LaunchRouting() {
  g_dbus_connection_call_sync(bus_->connection.get(), "org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                              g_variant_new("(s)", kApplicationID), nullptr, G_DBUS_CALL_FLAGS_NONE,
                              -1, nullptr, nullptr);
}

// Claims the application's bus name for as long as the returned object lives. Null means there is
// no connection, the call failed or the name was not newly gained.
std::unique_ptr<Application::LaunchRouting> Application::routeLaunchesHere() {
  GDBusConnection* connection =
      impl_->app ? g_application_get_dbus_connection(G_APPLICATION(impl_->app.get())) : nullptr;
  if (connection == nullptr) {
    return nullptr;
  }
  // The application's objects are on the bus already; owning the name lets a launch find them.
  constexpr guint32 kDoNotQueue = 4;
  constexpr guint32 kPrimaryOwner = 1;
  auto reply = GVariantPtr::adopt(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", kApplicationID, kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  guint32 answer = 0;
  if (reply) {
    g_variant_get(reply.get(), "(u)", &answer);
  }
  // A failed call leaves 0 here. If this connection already owns the name, the bus answers 4 and
  // the result is null as well, so no destructor later releases a name that was not claimed here.
  if (answer != kPrimaryOwner) {
    return nullptr;
  }
  auto bus = std::make_unique<LaunchRouting::Bus>();
  bus->connection = GObjectPtr<GDBusConnection>::retain(connection);
  return std::unique_ptr<LaunchRouting>(new LaunchRouting(std::move(bus)));
}

void Application::setOnWillTerminate(std::function<void()> handler) {
  impl_->onWillTerminate = std::move(handler);
}

int Application::run(int argc, char** argv, bool unique) {
  // XWayland sessions too: our windows rely on X11 facilities.
  gdk_set_allowed_backends("x11");
  GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
  // Without a session bus a single running copy cannot be found, so the launch goes on as an
  // independent one.
  if (!unique || !sessionBusAvailable()) {
    flags = G_APPLICATION_NON_UNIQUE;
  }
  impl_->app = GObjectPtr<GtkApplication>::adopt(gtk_application_new(kApplicationID, flags));
  GApplication* app = G_APPLICATION(impl_->app.get());
  g_signal_connect(app, "startup", G_CALLBACK(Impl::startup), impl_.get());
  g_signal_connect(app, "activate", G_CALLBACK(Impl::activate), impl_.get());
  g_signal_connect(app, "shutdown", G_CALLBACK(Impl::shutdown), impl_.get());
  // Exports the actions added while there was no application object.
  for (const auto& [name, handler] : impl_->actions) {
    impl_->exportAction(name);
  }

  // A launch that names an action hands it to the running copy and leaves; the running copy's
  // own actions are checked by name there.
  if (const auto action = requestedAction(argc, argv);
      action && !(flags & G_APPLICATION_NON_UNIQUE) && g_action_name_is_valid(action->c_str())) {
    GErrorOut error;
    // Registering tells whether another copy already owns the name. If this is the first copy,
    // startup and with it onFinishLaunching run inside this call, and g_application_run does not
    // repeat them.
    if (g_application_register(app, nullptr, error.out()) && g_application_get_is_remote(app)) {
      g_action_group_activate_action(G_ACTION_GROUP(app), action->c_str(), nullptr);
      if (GDBusConnection* bus = g_application_get_dbus_connection(app)) {
        // The activation is only queued for sending, and the process is about to leave, so it is
        // pushed out first.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      }
      g_signal_handlers_disconnect_by_data(app, impl_.get());
      return 0;
    }
  }

  // Our own switches are read by the shell; GApplication would refuse them as unknown.
  char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  int status = g_application_run(app, argc > 0 ? 1 : 0, programOnly);
  // The application object stays in Impl after the loop, so sources and handlers are detached
  // here. Clearing launched then makes a late terminate do nothing.
  impl_->removeSignalSources();
  g_signal_handlers_disconnect_by_data(app, impl_.get());
  impl_->launched = false;
  return status;
}

void Application::terminate() {
  impl_->terminate();
}

bool Application::isRunning() const {
  return impl_->launched && !impl_->terminating;
}

// During onFinishLaunching a signal has not reached terminate yet, since the loop is not turning;
// the watch answers for that time. Long launch steps can poll this.
bool Application::terminationRequested() {
  return impl_->terminating ||
         (impl_->terminationWatch != nullptr && impl_->terminationWatch->requested());
}

bool Application::setIcon(const std::string& pngPath) {
  return gtk_window_set_default_icon_from_file(pngPath.c_str(), nullptr);
}

bool Application::hasIcon() {
  GList* icons = gtk_window_get_default_icon_list();
  const bool any = icons != nullptr;
  // Frees only the list cells; the icons still belong to GTK.
  g_list_free(icons);
  return any;
}

void Application::showAlert(const std::string& message) {
  // The message goes through "%s", so a percent sign in it is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  impl_->alert = GTK_DIALOG(dialog);
  // Blocks in a nested loop that still handles signals and actions. The pointer set above lets
  // terminate close the dialog from within it, and is cleared before the dialog is destroyed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  impl_->alert = nullptr;
  gtk_widget_destroy(dialog);
}

}  // namespace brindlet
