/*
 * Runs an outgoing drag from an invisible widget and supplies the data when a target asks for it.
 * begin() sets up the widget, its handlers and the target list, hands GTK a synthetic button press
 * and then sets the drag icon. From then on GTK calls back into Impl: dataGet for a data request,
 * dragEnd at the end. Both get the raw Impl pointer, so Impl must outlive its signal connections.
 */
#include "DragSource.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string_view>

#include "GObjectPtr.h"
#include "RoundedMask.h"
#include "WebViewInternals.h"

namespace brindlet {

namespace {

// These numbers are registered with the targets in begin() and come back to dataGet, where they
// choose the form of the reply.
enum Info : guint { kURIs = 1, kText };

// A page with a folded corner and a few lines: the symbol of a text document.
CairoSurfacePtr documentSymbol(Size size) {
  // Rounded to whole pixels but at least 1: a width of 0.3 rounds to 0 and becomes 1.
  const int width = std::max(1, int(std::lround(size.width)));
  const int height = std::max(1, int(std::lround(size.height)));
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(surface.get());
  const double pageHeight = height - 4;
  // For 100 × 104 the page is 100 high and min(96, 78) = 78 wide, moved right by (100 - 78) / 2 =
  // 11 to centre it.
  const double pageWidth = std::min(width - 4.0, pageHeight * 0.78);
  cairo_translate(cr, (width - pageWidth) / 2, 2);
  traceRoundedRectangle(cr, pageWidth, pageHeight, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  // Keeps the path, which the stroke below uses again for the outline.
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.35, 0.35, 0.4, 1);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // With a page height of 100 the lines fall at 30, 45, 60 and 75; the next, 90, is past the limit
  // of 85.
  for (double y = pageHeight * 0.3; y < pageHeight * 0.85; y += pageHeight * 0.15) {
    cairo_move_to(cr, pageWidth * 0.2, y);
    cairo_line_to(cr, pageWidth * 0.8, y);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  return surface;
}

}  // namespace

struct DragSession::Impl {
  DragOffer offer;
  std::function<void()> ended;
  GtkWidget* source = nullptr;  // an invisible widget of our own: WebKit keeps its drags apart
  bool running = true;

  // The handlers go first, so destroying the widget cannot call back into an Impl being torn down.
  // A begin() that fails after creating the widget cleans up here too.
  ~Impl() {
    if (source) {
      g_signal_handlers_disconnect_by_data(source, this);
      gtk_widget_destroy(source);
      g_object_unref(source);
    }
  }

  static void dataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                      gpointer self) {
    const auto& offer = static_cast<Impl*>(self)->offer;
    if (info == kURIs && offer.fileURI) {
      // GTK takes a null-terminated array of non-const strings, hence the cast.
      gchar* uris[] = {const_cast<gchar*>(offer.fileURI->c_str()), nullptr};
      gtk_selection_data_set_uris(data, uris);
    } else if (info == kText && offer.text) {
      gtk_selection_data_set_text(data, offer.text->c_str(), int(offer.text->size()));
    }
  }

  static void dragEnd(GtkWidget*, GdkDragContext*, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (!impl->running) {
      return;
    }
    // Cleared before the callback, so a second drag-end signal returns early and `ended` runs at
    // most once.
    impl->running = false;
    if (impl->ended) {
      impl->ended();
    }
  }
};

namespace {

// A PNG data URI decoded to fit width × height; nothing when it is not one.
GObjectPtr<GdkPixbuf> thumbnailPixbuf(const std::string& dataURI, int width, int height) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  if (!dataURI.starts_with(kPrefix)) {
    return {};
  }
  gsize length = 0;
  guchar* bytes = g_base64_decode(dataURI.c_str() + kPrefix.size(), &length);
  // The stream takes over the decoded bytes and releases them with g_free.
  auto stream = GObjectPtr<GInputStream>::adopt(
      g_memory_input_stream_new_from_data(bytes, gssize(length), g_free));
  // TRUE keeps the aspect ratio, so the result may be smaller than asked: 400 × 200 fitted into
  // 100 × 100 gives 100 × 50. A failed decode gives null, and begin() draws the symbol instead.
  return GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_stream_at_scale(stream.get(), width, height, TRUE, nullptr, nullptr));
}

}  // namespace

DragSession::DragSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DragSession::~DragSession() = default;

std::unique_ptr<DragSession> DragSession::begin(WebView& view, const LocalEvent& press,
                                                DragOffer offer, const DragPicture& picture,
                                                std::function<void()> ended) {
  GtkWidget* widget = webViewWidget(view);
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!window || (!offer.fileURI && !offer.text)) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->offer = std::move(offer);
  impl->ended = std::move(ended);
  impl->source = gtk_invisible_new_for_screen(gtk_widget_get_screen(widget));
  // A reference of our own keeps the pointer valid until the unref in ~Impl, which comes after the
  // destroy.
  g_object_ref_sink(impl->source);
  gtk_widget_show(impl->source);
  // The handlers keep this address; moving the unique_ptr into the session later does not change
  // it.
  g_signal_connect(impl->source, "drag-data-get", G_CALLBACK(Impl::dataGet), impl.get());
  g_signal_connect(impl->source, "drag-end", G_CALLBACK(Impl::dragEnd), impl.get());

  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  if (impl->offer.fileURI) {
    gtk_target_list_add_uri_targets(targets, kURIs);
  }
  if (impl->offer.text) {
    gtk_target_list_add_text_targets(targets, kText);
  }
  // The press that started it: its time and device let GTK take the pointer grab.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  // gdk_event_free releases the event's window, so the event needs its own reference.
  trigger->button.window = GDK_WINDOW(g_object_ref(window));
  trigger->button.time = press.time;
  trigger->button.button = press.button ? press.button : 1;
  trigger->button.x_root = press.rootX;
  trigger->button.y_root = press.rootY;
  trigger->button.send_event = TRUE;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
  GdkDragContext* context = gtk_drag_begin_with_coordinates(
      impl->source, targets, GDK_ACTION_COPY, int(trigger->button.button), trigger, -1, -1);
  gdk_event_free(trigger);
  gtk_target_list_unref(targets);
  // Returning here destroys impl, which disconnects the handlers and removes the widget.
  if (!context) {
    return nullptr;
  }

  const int width = std::max(1, int(std::lround(picture.size.width)));
  const int height = std::max(1, int(std::lround(picture.size.height)));
  GObjectPtr<GdkPixbuf> image;
  if (picture.thumbnailDataURI) {
    image = thumbnailPixbuf(*picture.thumbnailDataURI, width, height);
  }
  if (image) {
    // The hot spot comes from the real pixbuf size, not the requested one: 50, 25 for a 100 × 50
    // image.
    gtk_drag_set_icon_pixbuf(context, image.get(), gdk_pixbuf_get_width(image.get()) / 2,
                             gdk_pixbuf_get_height(image.get()) / 2);
  } else {
    CairoSurfacePtr symbol = documentSymbol(picture.size);
    // A surface icon takes its hot spot from the device offset: -50, -60 puts the centre of a 100
    // × 120 symbol under the pointer.
    cairo_surface_set_device_offset(symbol.get(), -width / 2.0, -height / 2.0);
    gtk_drag_set_icon_surface(context, symbol.get());
  }
  return std::unique_ptr<DragSession>(new DragSession(std::move(impl)));
}

}  // namespace brindlet
