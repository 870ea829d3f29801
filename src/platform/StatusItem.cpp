#include "StatusItem.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "GObjectPtr.h"
#include "Screens.h"
#include "StatusItemInternals.h"
#include "StatusNotifierItem.h"
#include "StatusSymbol.h"
#include "TrayAppearance.h"

namespace brindlet {
namespace {

GObjectPtr<GdkPixbuf> toPixbuf(const Bitmap& bitmap) {
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, bitmap.width, bitmap.height));
  if (!pixbuf) {
    return pixbuf;
  }
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  for (int y = 0; y < bitmap.height; ++y) {
    std::copy_n(bitmap.rgba.data() + std::size_t(y) * bitmap.width * 4, bitmap.width * 4,
                pixels + std::ptrdiff_t(y) * stride);
  }
  return pixbuf;
}

}  // namespace

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {

// GtkStatusIcon hides its icon's widget (the plug the tray embeds); it is reached through the
// X window the status icon reports.
GtkWidget* trayIconWidget(GtkStatusIcon* icon) {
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
  return widget != nullptr && GTK_IS_WIDGET(widget) ? GTK_WIDGET(widget) : nullptr;
}

// GtkStatusIcon offers no accessibility calls: the icon's widget has them.
AtkObject* trayIconAccessible(GtkStatusIcon* icon) {
  GtkWidget* widget = trayIconWidget(icon);
  return widget != nullptr ? gtk_widget_get_accessible(widget) : nullptr;
}

}  // namespace

struct StatusItem::Impl {
  GObjectPtr<GtkStatusIcon> icon;
  std::function<void()> onClick;
  std::optional<bool> pinned;
  double alpha = 1;
  Ink ink = currentTemplateInk();
  int drawnSize = 0;
  // The tray tints the symbol: its colours and the theme are followed as they change.
  TrayAppearanceWatch appearance{[this] { inkChanged(); }};
  bool visible = false;
  // The same item for panels that speak StatusNotifierItem; the tray icon shows only while no
  // watcher has it (or is about to).
  std::unique_ptr<StatusNotifierItem> notifier;
  std::optional<Rect> activationFrame;

  void showOneItem() {
    notifier->setShown(visible);
    const bool notifierShows = notifier->isRegistered() || notifier->isUndecided();
    gtk_status_icon_set_visible(icon.get(), visible && !notifierShows);
  }
  // A host's point stands for the icon: an icon-sized square around it, in the global space.
  void notifierActivated(int x, int y) {
    constexpr double kSide = 24;
    activationFrame =
        Screens::rootCoordinates().fromRoot(Rect{x - kSide / 2, y - kSide / 2, kSide, kSide});
    if (onClick) {
      onClick();
    }
  }

  void redraw() {
    const int size = std::max(16, gtk_status_icon_get_size(icon.get()));
    if (!pinned) {
      return;
    }
    auto pixbuf = toPixbuf(drawStatusSymbol(size, *pinned, alpha, ink));
    gtk_status_icon_set_from_pixbuf(icon.get(), pixbuf.get());
    drawnSize = size;
    if (notifier) {
      notifier->setSymbol(*pinned, alpha, ink);
    }
  }

  void inkChanged() {
    const Ink now = currentTemplateInk();
    if (now != ink) {
      ink = now;
      redraw();
    }
  }

  static void activated(GtkStatusIcon*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->onClick) {
      self->onClick();
    }
  }
  static void popupMenu(GtkStatusIcon*, guint, guint, gpointer data) { activated(nullptr, data); }
  // The button acts on release, as a menu-bar button does; its press must not activate it too.
  static gboolean pressed(GtkStatusIcon*, GdkEventButton* event, gpointer) {
    return event->button == GDK_BUTTON_PRIMARY || event->button == GDK_BUTTON_SECONDARY;
  }
  static gboolean released(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    if (event->button != GDK_BUTTON_PRIMARY && event->button != GDK_BUTTON_SECONDARY) {
      return FALSE;
    }
    activated(nullptr, data);
    return TRUE;
  }
  static gboolean sizeChanged(GtkStatusIcon*, gint, gpointer data) {
    static_cast<Impl*>(data)->redraw();
    return TRUE;
  }
  // Docked in a new tray: its colours count from now on.
  static void embeddedChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->appearance.followTray();
    self->inkChanged();
  }
};

StatusItem::StatusItem() : impl_(std::make_unique<Impl>()) {
  // Hidden from the start: a watcher on the bus may show the item instead, and an icon shown
  // even for a moment docks in the tray.
  impl_->icon = GObjectPtr<GtkStatusIcon>::adopt(
      GTK_STATUS_ICON(g_object_new(GTK_TYPE_STATUS_ICON, "visible", FALSE, nullptr)));
  g_signal_connect(impl_->icon.get(), "activate", G_CALLBACK(Impl::activated), impl_.get());
  g_signal_connect(impl_->icon.get(), "popup-menu", G_CALLBACK(Impl::popupMenu), impl_.get());
  g_signal_connect(impl_->icon.get(), "button-press-event", G_CALLBACK(Impl::pressed), impl_.get());
  g_signal_connect(impl_->icon.get(), "button-release-event", G_CALLBACK(Impl::released),
                   impl_.get());
  g_signal_connect(impl_->icon.get(), "size-changed", G_CALLBACK(Impl::sizeChanged), impl_.get());
  g_signal_connect(impl_->icon.get(), "notify::embedded", G_CALLBACK(Impl::embeddedChanged),
                   impl_.get());
  Impl* impl = impl_.get();
  impl_->notifier = std::make_unique<StatusNotifierItem>(StatusNotifierItem::Callbacks{
      .onActivate = [impl](int x, int y) { impl->notifierActivated(x, y); },
      .onRegistrationChanged = [impl] { impl->showOneItem(); },
  });
}

StatusItem::~StatusItem() {
  impl_->notifier.reset();
  g_signal_handlers_disconnect_by_data(impl_->icon.get(), impl_.get());
  gtk_status_icon_set_visible(impl_->icon.get(), FALSE);
}

void StatusItem::setVisible(bool visible) {
  impl_->visible = visible;
  impl_->showOneItem();
}

void StatusItem::setToolTip(const std::string& text) {
  gtk_status_icon_set_tooltip_text(impl_->icon.get(), text.c_str());
  impl_->notifier->setTitle(text);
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
  return impl_->visible;
}

bool StatusItem::hasImage() const {
  return gtk_status_icon_get_pixbuf(impl_->icon.get()) != nullptr;
}

bool StatusItem::isEmbedded() const {
  return impl_->notifier->isRegistered() || (gtk_status_icon_get_visible(impl_->icon.get()) &&
                                             gtk_status_icon_is_embedded(impl_->icon.get()));
}

std::optional<Rect> StatusItem::frame() const {
  if (impl_->notifier->isRegistered()) {
    return impl_->activationFrame;
  }
  GdkRectangle area{};
  if (!isEmbedded() || !gtk_status_icon_get_geometry(impl_->icon.get(), nullptr, &area, nullptr) ||
      area.width <= 1) {
    return std::nullopt;
  }
  return Screens::rootCoordinates().fromRoot(
      Rect{double(area.x), double(area.y), double(area.width), double(area.height)});
}

WindowIdentity StatusItem::window() const {
  return trayIconWidget(impl_->icon.get());
}

Ink StatusItem::ink() const {
  return impl_->ink;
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
