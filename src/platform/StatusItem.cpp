#include "StatusItem.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>

#include "GObjectPtr.h"
#include "Screens.h"
#include "StatusItemInternals.h"

namespace brindlet {
namespace {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void oval(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// The symbol: a bar with a disc over a rounded frame, and a dot at the lower right when
// pinned. Drawn in y-down coordinates for a w × h icon.
GObjectPtr<GdkPixbuf> drawSymbol(int size, bool pinned, double alpha) {
  const double w = size;
  const double h = size;
  auto surface =
      CairoSurfacePtr::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  auto cr = CairoPtr::adopt(cairo_create(surface.get()));
  // Drawn opaque, then laid down at the alpha, so overlapping shapes stay even.
  cairo_push_group(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  cairo_save(cr.get());
  // Symbols are drawn for a 17 × 15 box; larger tray icons scale it up.
  const double scale = std::max(1.0, std::min(w / 18, h / 16));
  cairo_translate(cr.get(), (w - 17 * scale) * 0.5, (h - 15 * scale) * 0.5);
  cairo_scale(cr.get(), scale * 17.0 / 18.0, scale * 15.0 / 16.0);
  roundedRect(cr.get(), 1, 1.2, 16, 1.4, 0.7);
  cairo_fill(cr.get());
  roundedRect(cr.get(), 4, 4, 10, 8.5, 2);
  cairo_set_line_width(cr.get(), 1.5);
  cairo_stroke(cr.get());
  oval(cr.get(), 7.4, 2.4, 3.2, 3.2);
  cairo_fill(cr.get());
  cairo_restore(cr.get());
  if (pinned) {
    // A 3-pixel dot in the lower right corner at every size: the marker stays a marker.
    oval(cr.get(), w - 4, h - 3, 3, 3);
    cairo_fill(cr.get());
  }
  cairo_pop_group_to_source(cr.get());
  cairo_paint_with_alpha(cr.get(), alpha);
  cairo_surface_flush(surface.get());
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, size, size));
}

}  // namespace

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {

// GtkStatusIcon offers no accessibility calls; its icon is a widget of its own (the plug the
// tray embeds), reached through the X window the status icon reports.
AtkObject* trayIconAccessible(GtkStatusIcon* icon) {
  const guint32 xid = gtk_status_icon_get_x11_window_id(icon);
  GdkDisplay* display = gdk_display_get_default();
  if (xid == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return nullptr;
  }
  GdkWindow* window = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), xid);
  gpointer widget = nullptr;
  if (window != nullptr) {
    gdk_window_get_user_data(window, &widget);
  }
  return widget != nullptr && GTK_IS_WIDGET(widget) ? gtk_widget_get_accessible(GTK_WIDGET(widget))
                                                    : nullptr;
}

}  // namespace

struct StatusItem::Impl {
  GObjectPtr<GtkStatusIcon> icon;
  std::function<void()> onClick;
  std::optional<bool> pinned;
  double alpha = 1;
  int drawnSize = 0;

  void redraw() {
    const int size = std::max(16, gtk_status_icon_get_size(icon.get()));
    if (!pinned) {
      return;
    }
    auto pixbuf = drawSymbol(size, *pinned, alpha);
    gtk_status_icon_set_from_pixbuf(icon.get(), pixbuf.get());
    drawnSize = size;
  }

  static void activated(GtkStatusIcon*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->onClick) {
      self->onClick();
    }
  }
  static void popupMenu(GtkStatusIcon*, guint, guint, gpointer data) { activated(nullptr, data); }
  static gboolean sizeChanged(GtkStatusIcon*, gint, gpointer data) {
    static_cast<Impl*>(data)->redraw();
    return TRUE;
  }
};

StatusItem::StatusItem() : impl_(std::make_unique<Impl>()) {
  impl_->icon = GObjectPtr<GtkStatusIcon>::adopt(gtk_status_icon_new());
  g_signal_connect(impl_->icon.get(), "activate", G_CALLBACK(Impl::activated), impl_.get());
  g_signal_connect(impl_->icon.get(), "popup-menu", G_CALLBACK(Impl::popupMenu), impl_.get());
  g_signal_connect(impl_->icon.get(), "size-changed", G_CALLBACK(Impl::sizeChanged), impl_.get());
}

StatusItem::~StatusItem() {
  g_signal_handlers_disconnect_by_data(impl_->icon.get(), impl_.get());
  gtk_status_icon_set_visible(impl_->icon.get(), FALSE);
}

void StatusItem::setVisible(bool visible) {
  gtk_status_icon_set_visible(impl_->icon.get(), visible);
}

void StatusItem::setToolTip(const std::string& text) {
  gtk_status_icon_set_tooltip_text(impl_->icon.get(), text.c_str());
}

void StatusItem::setAccessibleName(const std::string& name) {
  // The title only: a name (its window class) can be set only by making the icon's window anew,
  // which the tray then embeds again, and GTK's count of the old window's pending resizes thaws
  // the new one once too often (a Gdk-CRITICAL). The icon keeps the application's class.
  gtk_status_icon_set_title(impl_->icon.get(), name.c_str());
}

void StatusItem::setAccessibleValue(const std::string& value) {
  if (AtkObject* accessible = trayIconAccessible(impl_->icon.get())) {
    atk_object_set_description(accessible, value.c_str());
  }
}

void StatusItem::setSymbol(bool pinned, double alpha) {
  const int size = std::max(16, gtk_status_icon_get_size(impl_->icon.get()));
  if (impl_->pinned == pinned && impl_->alpha == alpha && impl_->drawnSize == size) {
    return;
  }
  impl_->pinned = pinned;
  impl_->alpha = alpha;
  impl_->redraw();
}

void StatusItem::setOnClick(std::function<void()> handler) {
  impl_->onClick = std::move(handler);
}

bool StatusItem::isVisible() const {
  return gtk_status_icon_get_visible(impl_->icon.get());
}

bool StatusItem::hasImage() const {
  return gtk_status_icon_get_pixbuf(impl_->icon.get()) != nullptr;
}

bool StatusItem::isEmbedded() const {
  return gtk_status_icon_is_embedded(impl_->icon.get());
}

std::optional<Rect> StatusItem::frame() const {
  GdkRectangle area{};
  if (!isEmbedded() || !gtk_status_icon_get_geometry(impl_->icon.get(), nullptr, &area, nullptr) ||
      area.width <= 1) {
    return std::nullopt;
  }
  return Screens::rootCoordinates().fromRoot(
      Rect{double(area.x), double(area.y), double(area.width), double(area.height)});
}

std::optional<bool> StatusItem::symbolPinned() const {
  return impl_->pinned;
}

double StatusItem::alpha() const {
  return impl_->alpha;
}

class StatusItemAccess {
 public:
  static GtkStatusIcon* icon(const StatusItem& item) { return item.impl_->icon.get(); }
};

GtkStatusIcon* statusItemIcon(const StatusItem& item) {
  return StatusItemAccess::icon(item);
}

GObjectPtr<GdkPixbuf> drawStatusSymbol(int size, bool pinned, double alpha) {
  return drawSymbol(size, pinned, alpha);
}

GdkPixbuf* statusItemPixbuf(const StatusItem& item) {
  return gtk_status_icon_get_pixbuf(StatusItemAccess::icon(item));
}

AtkObject* statusItemAccessible(const StatusItem& item) {
  return trayIconAccessible(StatusItemAccess::icon(item));
}

unsigned long statusItemWindow(const StatusItem& item) {
  return gtk_status_icon_get_x11_window_id(StatusItemAccess::icon(item));
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace brindlet
