// The baseline for launch_bench: the least a WebKitGTK program must do to show our page and
// hear its "ready": a window, a web view with a "brindlet" message handler, the page.
//
//   bare_webview_probe [--exit-at-ready] [--hidden] <index.html>
//
// Prints the ready line of support/ReadyClock.h once; quits at "ready" with --exit-at-ready,
// else on SIGTERM or SIGINT. --hidden never maps the window, like the application's fan panel
// before its first reveal. SIGUSR1 shows a hidden window and hides a shown one, as the fan is
// revealed and closed in launch_bench's reveals scene.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "support/ReadyClock.h"

namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectOwner = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

struct Probe {
  bool exitAtReady = false;
  bool hidden = false;
  bool reported = false;
};

bool isReadyMessage(WebKitJavascriptResult* result) {
  JSCValue* body = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(body)) {
    return false;
  }
  GObjectOwner<JSCValue> type(jsc_value_object_get_property(body, "type"));
  if (!jsc_value_is_string(type.get())) {
    return false;
  }
  std::unique_ptr<char, GFree> text(jsc_value_to_string(type.get()));
  return std::strcmp(text.get(), "ready") == 0;
}

void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (probe->reported || !isReadyMessage(result)) {
    return;
  }
  probe->reported = true;
  brindlet::bench::printReady();
  if (probe->exitAtReady) {
    gtk_main_quit();
  }
}

gboolean onSignal(gpointer) {
  gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

gboolean onToggle(gpointer window) {
  if (gtk_widget_get_visible(GTK_WIDGET(window))) {
    gtk_widget_hide(GTK_WIDGET(window));
  } else {
    gtk_widget_show_all(GTK_WIDGET(window));
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  Probe probe;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "--exit-at-ready") == 0) {
      probe.exitAtReady = true;
    } else if (std::strcmp(argv[first], "--hidden") == 0) {
      probe.hidden = true;
    } else {
      break;
    }
  }
  if (argc != first + 1) {
    std::fprintf(stderr, "usage: bare_webview_probe [--exit-at-ready] [--hidden] <index.html>\n");
    return 2;
  }
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);

  std::unique_ptr<char, GFree> uri(g_filename_to_uri(argv[first], nullptr, nullptr));
  if (!uri) {
    std::fprintf(stderr, "not an absolute path: %s\n", argv[first]);
    return 2;
  }
  GObjectOwner<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  g_signal_connect(manager.get(), "script-message-received::brindlet", G_CALLBACK(onMessage),
                   &probe);
  webkit_user_content_manager_register_script_message_handler(manager.get(), "brindlet");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // As large as the fan: the screen's width, 360 high.
  GdkRectangle monitor{0, 0, 900, 360};
  if (GdkMonitor* first = gdk_display_get_monitor(gdk_display_get_default(), 0)) {
    gdk_monitor_get_geometry(first, &monitor);
  }
  gtk_window_set_default_size(GTK_WINDOW(window), monitor.width, 360);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager.get());
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.get());
  if (probe.hidden) {
    gtk_widget_show(view);
  } else {
    gtk_widget_show_all(window);
  }

  const guint terminateSource = g_unix_signal_add(SIGTERM, onSignal, nullptr);
  const guint interruptSource = g_unix_signal_add(SIGINT, onSignal, nullptr);
  const guint toggleSource = g_unix_signal_add(SIGUSR1, onToggle, window);
  gtk_main();
  g_source_remove(terminateSource);
  g_source_remove(interruptSource);
  g_source_remove(toggleSource);
  gtk_widget_destroy(window);
  return probe.reported ? 0 : 1;
}
