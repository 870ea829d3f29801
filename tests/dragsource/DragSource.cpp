// A window that starts a drag when button 1 is pressed in it, offering what its arguments say:
//   --at X,Y          where the window goes (root coordinates)
//   --uri URI         a URI of the text/uri-list (repeatable)
//   --image TYPE FILE the file's bytes as that image type (e.g. image/png)
//   --text TEXT       plain text
//   --text-file FILE  plain text read from a file
//   --custom          only the type application/x-brindlet-test, which nobody takes
// Prints "ready X Y WIDTH HEIGHT" (its root rectangle) once shown and "ended" after each drag.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// GTK hands the number registered with a target back to dataGet, which picks the data by it.
enum Info : guint { kURIs = 1, kImage, kText, kCustom };

// Filled from the arguments and then read by the signal callbacks through a plain pointer. It
// lives on main's stack, which is enough because gtk_main runs inside main. hasText is kept apart
// from text so that an empty text can still be offered.
struct Offer {
  std::vector<std::string> uris;
  std::string imageType;
  std::string imageBytes;
  std::string text;
  bool hasText = false;
  bool custom = false;
  int x = 100;
  int y = 400;
};

// Lists only the kinds that were given. The caller owns the returned reference and must release
// it, as pressed does.
GtkTargetList* targetsOf(const Offer& offer) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  if (!offer.uris.empty()) {
    gtk_target_list_add_uri_targets(list, kURIs);
  }
  if (!offer.imageType.empty()) {
    gtk_target_list_add(list, gdk_atom_intern(offer.imageType.c_str(), FALSE), 0, kImage);
  }
  if (offer.hasText) {
    gtk_target_list_add_text_targets(list, kText);
  }
  if (offer.custom) {
    gtk_target_list_add(list, gdk_atom_intern_static_string("application/x-brindlet-test"), 0,
                        kCustom);
  }
  return list;
}

// Runs when a destination asks for the data, not when the drag starts, so the offer must still be
// alive then.
void dataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
             gpointer user) {
  auto* offer = static_cast<Offer*>(user);
  switch (info) {
    case kURIs: {
      std::vector<gchar*> uris;
      for (auto& uri : offer->uris) {
        uris.push_back(uri.data());
      }
      // GTK finds the end of the array by this null. The pointers before it borrow the offer's
      // strings, which GTK copies.
      uris.push_back(nullptr);
      gtk_selection_data_set_uris(data, uris.data());
      break;
    }
    case kImage:
      // The 8 is the unit size in bits: plain bytes, with no swapping. The reply carries the type
      // that was asked for.
      gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                             reinterpret_cast<const guchar*>(offer->imageBytes.data()),
                             gint(offer->imageBytes.size()));
      break;
    case kText:
      gtk_selection_data_set_text(data, offer->text.c_str(), gint(offer->text.size()));
      break;
    default:
      gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                             reinterpret_cast<const guchar*>("x"), 1);
      break;
  }
}

// Other buttons return FALSE and stay available to further handlers; button 1 is consumed by the
// drag.
gboolean pressed(GtkWidget* widget, GdkEventButton* event, gpointer user) {
  if (event->button != 1) {
    return FALSE;
  }
  auto* offer = static_cast<Offer*>(user);
  GtkTargetList* targets = targetsOf(*offer);
  // Coordinates of -1 make GTK take the starting point from the event.
  gtk_drag_begin_with_coordinates(widget, targets, GDK_ACTION_COPY, 1,
                                  reinterpret_cast<GdkEvent*>(event), -1, -1);
  // The drag keeps its own reference to the list, so this one can go at once.
  gtk_target_list_unref(targets);
  return TRUE;
}

void ended(GtkWidget*, GdkDragContext*, gpointer) {
  std::printf("ended\n");
  // Output to a pipe is buffered in blocks, so without the flush a reader would not see the line
  // in time.
  std::fflush(stdout);
}

// Asks for the real origin once the window is mapped, since a window manager may place it
// elsewhere than requested.
gboolean mapped(GtkWidget* window, GdkEvent*, gpointer) {
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  std::printf("ready %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(window),
              gtk_widget_get_allocated_height(window));
  std::fflush(stdout);
  return FALSE;
}

// Copies by length, so zero bytes inside an image survive. On failure the target string is left as
// it was.
bool readFile(const char* path, std::string& bytes) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) {
    return false;
  }
  bytes.assign(contents, length);
  g_free(contents);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // GTK takes its own options out of argv here, so the loop below does not meet them as unknown.
  gtk_init(&argc, &argv);
  Offer offer;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Each option checks that its values are there. One that lacks them falls through to the last
    // branch: a final "--image image/png" without a file ends with status 2.
    if (arg == "--at" && i + 1 < argc) {
      // What does not parse keeps its default: "--at 300" sets x to 300 and leaves y at 400.
      std::sscanf(argv[++i], "%d,%d", &offer.x, &offer.y);
    } else if (arg == "--uri" && i + 1 < argc) {
      offer.uris.emplace_back(argv[++i]);
    } else if (arg == "--image" && i + 2 < argc) {
      offer.imageType = argv[++i];
      if (!readFile(argv[++i], offer.imageBytes)) {
        std::fprintf(stderr, "cannot read %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--text" && i + 1 < argc) {
      offer.text = argv[++i];
      offer.hasText = true;
    } else if (arg == "--text-file" && i + 1 < argc) {
      if (!readFile(argv[++i], offer.text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[i]);
        return 2;
      }
      offer.hasText = true;
    } else if (arg == "--custom") {
      offer.custom = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "brindlet drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
  gtk_window_move(GTK_WINDOW(window), offer.x, offer.y);
  // The event box receives the presses and is also the widget the drag begins from, so the drag
  // signals are connected to it and not to the window.
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(area, "button-press-event", G_CALLBACK(pressed), &offer);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(dataGet), &offer);
  g_signal_connect(area, "drag-end", G_CALLBACK(ended), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
