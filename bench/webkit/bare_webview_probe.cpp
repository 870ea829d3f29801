// The baseline for launch_bench: the least a WebKitGTK program must do to show our page and
// hear its "ready": a window, a web view with a "brindlet" message handler, the page.
//
//   bare_webview_probe [--exit-at-ready] [--hidden] [--message FILE] <index.html>
//
// Prints the ready line of support/ReadyClock.h once; quits at "ready" with --exit-at-ready,
// else on SIGTERM or SIGINT. --hidden never maps the window, like the application's fan panel
// before its first reveal. SIGUSR1 shows a hidden window and hides a shown one, as the fan is
// revealed and closed in launch_bench's reveals scene. --message FILE hands the page the JSON
// message in FILE once it is ready, as the application delivers its messages (one string
// argument, parsed by the page); given more than once, the files go in order, each once the
// call before it has returned. Prints "delivered" when the last call has returned.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
  std::vector<std::string> messageFiles;
  std::size_t delivered = 0;
  WebKitWebView* view = nullptr;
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

void deliver(Probe& probe);

void onDelivered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                              result, &error)) {
    g_object_unref(value);
  }
  if (error != nullptr) {
    std::fprintf(stderr, "the message was not delivered: %s\n", error->message);
    g_error_free(error);
    return;
  }
  auto* probe = static_cast<Probe*>(data);
  if (++probe->delivered < probe->messageFiles.size()) {
    deliver(*probe);
    return;
  }
  std::printf("delivered\n");
  std::fflush(stdout);
}

// The application's way of delivering a message: its JSON text as one string argument.
void deliver(Probe& probe) {
  const std::string& file = probe.messageFiles[probe.delivered];
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return;
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "message", g_variant_new_string(text.c_str()));
  GVariant* variant = g_variant_ref_sink(g_variant_dict_end(&arguments));
  webkit_web_view_call_async_javascript_function(
      probe.view, "window.brindletReceive(JSON.parse(message))", -1, variant, nullptr, nullptr,
      nullptr, onDelivered, &probe);
  g_variant_unref(variant);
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
  } else if (!probe->messageFiles.empty()) {
    deliver(*probe);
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
    } else if (std::strcmp(argv[first], "--message") == 0 && first + 1 < argc) {
      probe.messageFiles.emplace_back(argv[++first]);
    } else {
      break;
    }
  }
  if (argc != first + 1) {
    std::fprintf(stderr,
                 "usage: bare_webview_probe [--exit-at-ready] [--hidden] [--message FILE] "
                 "<index.html>\n");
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
  probe.view = WEBKIT_WEB_VIEW(view);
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
