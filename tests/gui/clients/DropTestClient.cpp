// Another application that accepts drops: a window taking text/uri-list and plain text.
//   --at X,Y   where the window goes (root coordinates)
// Prints "ready X Y WIDTH HEIGHT" once shown, then for each drop "offered <targets>",
// "uri <uri>" per URI (then "read <bytes>" for a file it could read), "text <text>" (newlines
// as \n), and "dropped".

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// State shared by dropped and received, passed to both as user data. The flag is set while a text
// request is still to follow the URI request.
struct Drop {
  bool wantsText = false;
};

// Compares by atom name; each name is a fresh string that must be freed, match or not.
bool offers(GdkDragContext* context, const char* type) {
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
    const bool match = std::strcmp(name, type) == 0;
    g_free(name);
    if (match) {
      return true;
    }
  }
  return false;
}

// Starts the drop by asking for data; the answer arrives in received, which finishes it. URIs are
// asked for first and text afterwards, one request at a time. Returning TRUE tells GTK the drop is
// being handled here.
gboolean dropped(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                 gpointer data) {
  auto* drop = static_cast<Drop*>(data);
  std::string list;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
    list += std::string(list.empty() ? "" : " ") + name;
    g_free(name);
  }
  std::printf("offered %s\n", list.c_str());
  std::printf("action %d\n", int(gdk_drag_context_get_selected_action(context)));
  std::fflush(stdout);
  drop->wantsText = offers(context, "text/plain;charset=utf-8") || offers(context, "UTF8_STRING");
  if (offers(context, "text/uri-list")) {
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  } else if (drop->wantsText) {
    // This request is already the one for text; with the flag left set, received would ask for it
    // a second time.
    drop->wantsText = false;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("UTF8_STRING"), time);
  } else {
    // Nothing usable is offered, so no data will arrive and the drop is ended here as
    // unsuccessful.
    gtk_drag_finish(context, FALSE, FALSE, time);
  }
  return TRUE;
}

// Runs once per request. When a drag offers both URIs and text, the first run prints the URIs,
// clears the flag and asks for text; the second prints the text, finds the flag clear and finishes
// the drop, so "dropped" appears once. Data that is neither prints nothing but still moves the
// drop on.
void received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
              guint time, gpointer user) {
  auto* drop = static_cast<Drop*>(user);
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) {
      std::printf("uri %s\n", *uri);
      // Read before the drop is finished, as a receiver copying the file would.
      gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
      gchar* contents = nullptr;
      gsize length = 0;
      // The path is null for a URI that names no local file, such as an http one; then only the
      // "uri" line appears.
      if (path != nullptr && g_file_get_contents(path, &contents, &length, nullptr)) {
        std::printf("read %zu\n", std::size_t(length));
        g_free(contents);
      }
      g_free(path);
    }
    g_strfreev(uris);
  } else if (guchar* text = gtk_selection_data_get_text(data)) {
    std::string line(reinterpret_cast<char*>(text));
    g_free(text);
    // Keeps the text on one output line. Stepping by 2 passes over the backslash and n just
    // written: in a newline between "a" and "b" at index 1, the search resumes at 3, on the "b".
    for (std::size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 2) {
      line.replace(at, 1, "\\n");
    }
    std::printf("text %s\n", line.c_str());
  }
  std::fflush(stdout);
  if (drop->wantsText) {
    drop->wantsText = false;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("UTF8_STRING"), time);
    return;
  }
  // Reports success but does not ask the source to delete its data, as fits a copy.
  gtk_drag_finish(context, TRUE, FALSE, time);
  std::printf("dropped\n");
  std::fflush(stdout);
}

// Prints the origin in root coordinates as the window has it now, which may differ from the place
// asked for. Returning G_SOURCE_REMOVE makes the timer fire only once.
gboolean announce(gpointer window) {
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &x, &y);
  std::printf("ready %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(GTK_WIDGET(window)),
              gtk_widget_get_allocated_height(GTK_WIDGET(window)));
  std::fflush(stdout);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int x = 600;
  int y = 400;
  // Stops one short of the end so that a value always follows the option. Without --at the window
  // is asked to go to 600,400.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--at") == 0) {
      std::sscanf(argv[i + 1], "%d,%d", &x, &y);
    }
  }
  Drop drop;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 240, 180);
  gtk_window_move(GTK_WINDOW(window), x, y);
  // With no defaults set, GTK handles none of the drag itself: the handlers below must answer
  // motion, request the data and finish the drop.
  gtk_drag_dest_set(window, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 1);
  gtk_target_list_add_text_targets(targets, 2);
  gtk_drag_dest_set_target_list(window, targets);
  // The window holds its own reference to the list by now, so ours is given up.
  gtk_target_list_unref(targets);
  g_signal_connect(window, "drag-motion",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint, guint time) {
                     // Each motion needs this answer; without it the source would not learn that a
                     // copy is accepted here.
                     gdk_drag_status(context, GDK_ACTION_COPY, time);
                     return TRUE;
                   }),
                   nullptr);
  // Both handlers get the same Drop, which lives on main's stack and stays valid while gtk_main
  // runs.
  g_signal_connect(window, "drag-drop", G_CALLBACK(dropped), &drop);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(received), &drop);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  // Waits 300 ms after showing the window, leaving time for it to be mapped and placed before its
  // position is read.
  g_timeout_add(300, announce, window);
  gtk_main();
  return 0;
}
