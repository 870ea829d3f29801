// A stand-in for another application in the selected-text tests: one window with one entry
// holding a text, selected unless told otherwise. Like a terminal, it reports every Control+C
// key press it receives ("ctrl-c <count>" on standard output).
//
// Usage: selection_test_client --text <text> [--title <title>] [--password] [--unselected]

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Options {
  std::string text = "selected text";
  std::string title = "Selection client";
  bool password = false;
  bool selected = true;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--text" && i + 1 < argc) {
      options.text = argv[++i];
    } else if (arg == "--title" && i + 1 < argc) {
      options.title = argv[++i];
    } else if (arg == "--password") {
      options.password = true;
    } else if (arg == "--unselected") {
      options.selected = false;
    }
  }
  return options;
}

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* count = static_cast<int*>(data);
  bool isC = event->keyval == GDK_KEY_c || event->keyval == GDK_KEY_C;
  if (isC && (event->state & GDK_CONTROL_MASK) != 0) {
    std::printf("ctrl-c %d\n", ++*count);
    std::fflush(stdout);
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  Options options = parse(argc, argv);
  int controlCPresses = 0;
  // Focusing the entry must not select its text by itself.
  g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 80);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), &controlCPresses);

  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), options.text.c_str());
  gtk_entry_set_visibility(GTK_ENTRY(entry), !options.password);
  gtk_container_add(GTK_CONTAINER(window), entry);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  // After realising, so that the entry claims PRIMARY for its selection.
  if (options.selected) {
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
  } else {
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, 0);
  }
  gtk_window_present(GTK_WINDOW(window));
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
