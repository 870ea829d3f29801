/*
 * Reads status icons back as RGBA bitmaps and keeps a plain reference icon to compare with. Pixels
 * come by two paths that both end in toBitmap: what the X server shows is read from the embedded
 * icon's window, while the image an item carries is converted straight from its pixbuf, embedded
 * or not. The reference icon goes through the same window path as the real item, so the two
 * results can be compared. Every path yields an empty optional when there is nothing to read.
 */
#include "StatusIconRendering.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "GObjectPtr.h"
#include "StatusItemInternals.h"
#include "TrayAppearance.h"

namespace brindlet {
namespace {

// Packs the pixels tightly as RGBA, whatever the pixbuf's layout. Rows must be found through the
// rowstride, since they can carry padding: a 22-pixel RGB row holds 66 bytes, but the next may
// start at byte 68. Without an alpha channel the pixels come out opaque.
Bitmap toBitmap(GdkPixbuf* pixbuf) {
  Bitmap bitmap;
  bitmap.width = gdk_pixbuf_get_width(pixbuf);
  bitmap.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
  std::size_t out = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < bitmap.width; ++x) {
      const guchar* pixel = row + x * channels;
      bitmap.rgba[out++] = pixel[0];
      bitmap.rgba[out++] = pixel[1];
      bitmap.rgba[out++] = pixel[2];
      bitmap.rgba[out++] = hasAlpha ? pixel[3] : 255;
    }
  }
  return bitmap;
}

// The pixels of one of our own X windows, as the server shows them.
std::optional<Bitmap> windowPixels(unsigned long xid) {
  GdkDisplay* display = gdk_display_get_default();
  if (xid == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return std::nullopt;
  }
  // The lookup finds only windows that GDK in this process has an object for, so an id from
  // another client ends here with nothing.
  GdkWindow* window = gdk_x11_window_lookup_for_display(display, xid);
  if (window == nullptr || !gdk_window_is_viewable(window)) {
    return std::nullopt;
  }
  const int width = gdk_window_get_width(window);
  const int height = gdk_window_get_height(window);
  // Paint what is already queued (a symbol just replaced) before reading the pixels back.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(window, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync(display);
  auto pixbuf =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_window(window, 0, 0, width, height));
  // A failed read-back gives null, which becomes an empty result instead of an empty bitmap.
  if (!pixbuf) {
    return std::nullopt;
  }
  return toBitmap(pixbuf.get());
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

std::optional<Bitmap> iconPixels(GtkStatusIcon* icon) {
  if (icon == nullptr || !gtk_status_icon_is_embedded(icon)) {
    return std::nullopt;
  }
  return windowPixels(gtk_status_icon_get_x11_window_id(icon));
}

// A filled rounded square in the middle of the cell, in the ink at the alpha.
GObjectPtr<GdkPixbuf> drawSquare(int size, double alpha, Ink ink) {
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  auto cr = CairoPtr::adopt(cairo_create(surface.get()));
  // For size 20 the side is 12, the origin 4 and the corner radius 2.16, so a margin of 4 pixels
  // stays clear on each side.
  const double side = size * 0.6;
  const double origin = (size - side) / 2;
  const double radius = side * 0.18;
  // Four quarter arcs, clockwise from the top right corner. Cairo joins each arc to the end of the
  // one before it with a straight line, which draws the edges; closing the path adds the last one.
  cairo_new_sub_path(cr.get());
  cairo_arc(cr.get(), origin + side - radius, origin + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr.get(), origin + side - radius, origin + side - radius, radius, 0, G_PI / 2);
  cairo_arc(cr.get(), origin + radius, origin + side - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr.get(), origin + radius, origin + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr.get());
  cairo_set_source_rgba(cr.get(), ink.red, ink.green, ink.blue, alpha);
  cairo_fill(cr.get());
  cairo_surface_flush(surface.get());
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, size, size));
}

}  // namespace

std::optional<Bitmap> renderStatusItem(const StatusItem& item) {
  return iconPixels(statusItemIcon(item));
}

std::optional<Bitmap> statusItemImage(const StatusItem& item) {
  GdkPixbuf* pixbuf = statusItemPixbuf(item);
  if (pixbuf == nullptr) {
    return std::nullopt;
  }
  return toBitmap(pixbuf);
}

int statusItemIconSize(const StatusItem& item) {
  GtkStatusIcon* icon = statusItemIcon(item);
  // The floor of 16 covers both a missing icon and one the tray has not sized yet. StatusItem
  // draws with the same floor, so the two sizes agree.
  return std::max(16, icon != nullptr ? gtk_status_icon_get_size(icon) : 0);
}

Bitmap menuBarSymbol(int size, bool pinned) {
  return drawStatusSymbol(size, pinned, 1.0, currentTemplateInk());
}

struct ReferenceStatusItem::Impl {
  GObjectPtr<GtkStatusIcon> icon;
  double alpha = 1;
  Ink ink = currentTemplateInk();

  // The local pixbuf may go at the end, because the status icon holds its own reference to it.
  void redraw() {
    const int size = std::max(16, gtk_status_icon_get_size(icon.get()));
    auto pixbuf = drawSquare(size, alpha, ink);
    gtk_status_icon_set_from_pixbuf(icon.get(), pixbuf.get());
  }
  static gboolean sizeChanged(GtkStatusIcon*, gint, gpointer data) {
    static_cast<Impl*>(data)->redraw();
    // TRUE tells GTK that the image already fits the new size; otherwise it would scale the old
    // one.
    return TRUE;
  }
};

ReferenceStatusItem::ReferenceStatusItem() : impl_(std::make_unique<Impl>()) {
  impl_->icon = GObjectPtr<GtkStatusIcon>::adopt(gtk_status_icon_new());
  gtk_status_icon_set_name(impl_->icon.get(), "Brindlet.Reference");
  g_signal_connect(impl_->icon.get(), "size-changed", G_CALLBACK(Impl::sizeChanged), impl_.get());
  impl_->redraw();
  gtk_status_icon_set_visible(impl_->icon.get(), TRUE);
}

ReferenceStatusItem::~ReferenceStatusItem() {
  // The handler carries a raw pointer to Impl, so it is disconnected before Impl is freed.
  g_signal_handlers_disconnect_by_data(impl_->icon.get(), impl_.get());
  gtk_status_icon_set_visible(impl_->icon.get(), FALSE);
}

void ReferenceStatusItem::setAlpha(double alpha) {
  // The ink is read at construction and here. A size change redraws in the stored ink, so a new
  // tray colour shows after the next call, even one with the same alpha.
  const Ink ink = currentTemplateInk();
  if (impl_->alpha != alpha || impl_->ink != ink) {
    impl_->alpha = alpha;
    impl_->ink = ink;
    impl_->redraw();
  }
}

bool ReferenceStatusItem::isEmbedded() const {
  return gtk_status_icon_is_embedded(impl_->icon.get());
}

std::optional<Bitmap> ReferenceStatusItem::render() const {
  return iconPixels(impl_->icon.get());
}

G_GNUC_END_IGNORE_DEPRECATIONS

bool prefersDarkAppearance() {
  GtkSettings* settings = gtk_settings_get_default();
  // GObject writes a full gboolean, which is wider than bool, so the value needs a variable of
  // that type. It stays FALSE when there are no settings.
  gboolean dark = FALSE;
  if (settings != nullptr) {
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  }
  return dark;
}

void setPrefersDarkAppearance(bool dark) {
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
  }
}

}  // namespace brindlet
