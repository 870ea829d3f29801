#include "StatusItem.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "DesktopColorScheme.h"
#include "GObjectPtr.h"
#include "MainQueue.h"
#include "Screens.h"
#include "StatusItemInternals.h"
#include "StatusNotifierItem.h"
#include "StatusSymbol.h"
#include "TrayAppearance.h"
#include "TrayBackground.h"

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
// X window the status icon reports. Only while the icon is shown: asking a hidden icon for its
// window realizes it, which docks it in the tray.
GtkWidget* trayIconWidget(GtkStatusIcon* icon) {
  if (icon == nullptr || !gtk_status_icon_get_visible(icon)) {
    return nullptr;
  }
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

// After the tray repaints the icon (it clears the icon's window to its background), what it
// painted is read back once things settle.
constexpr double kSampleDelay = 0.05;

}  // namespace

struct StatusItem::Impl {
  // Exists only while the icon shows in an XEmbed tray. GtkStatusIcon shows its icon while it
  // is being made, before any property applies, and a hidden one keeps GTK's count of resizes
  // it still waits for; a window made later for the same icon is then thawed once too often (a
  // Gdk-CRITICAL with trays that answer a resize with an extra ConfigureNotify, as tint2 does).
  // A new icon each time it shows starts with none.
  GObjectPtr<GtkStatusIcon> icon;
  std::function<void()> onClick;
  std::function<void(const std::string&)> onMenuChoice;
  std::optional<bool> pinned;
  double alpha = 1;
  Ink ink = currentTemplateInk();
  // What the tray paints behind the icon, read back from its window.
  std::optional<Ink> background;
  int drawnSize = 0;
  Bitmap symbol;
  GObjectPtr<GdkPixbuf> pixbuf;
  std::string toolTip;
  std::string title;
  std::string description;
  // The tray tints the symbol: its colours and the theme are followed as they change.
  TrayAppearanceWatch appearance{[this] { inkChanged(); }};
  bool visible = false;
  // The same item for panels that speak StatusNotifierItem; the tray icon shows only while no
  // watcher has it (or is about to).
  std::unique_ptr<StatusNotifierItem> notifier;
  std::optional<Rect> activationFrame;
  SignalConnection iconDrawn;
  ScheduledWork sampling;

  ~Impl() { removeIcon(); }

  void showOneItem() {
    notifier->setShown(visible);
    const bool notifierShows = notifier->isRegistered() || notifier->isUndecided();
    const bool wanted = visible && !notifierShows;
    if (wanted && !icon) {
      makeIcon();
    } else if (!wanted && icon) {
      removeIcon();
    }
  }

  void makeIcon() {
    // Shown (and docked) from the start; its image, texts and size follow at once.
    icon = GObjectPtr<GtkStatusIcon>::adopt(gtk_status_icon_new());
    if (pixbuf) {
      gtk_status_icon_set_from_pixbuf(icon.get(), pixbuf.get());
    }
    gtk_status_icon_set_tooltip_text(icon.get(), toolTip.c_str());
    // The title only: a name (its window class) can be set only by making the icon's window
    // anew. The icon keeps the application's class.
    gtk_status_icon_set_title(icon.get(), title.c_str());
    applyDescription();
    g_signal_connect(icon.get(), "activate", G_CALLBACK(Impl::activated), this);
    g_signal_connect(icon.get(), "popup-menu", G_CALLBACK(Impl::popupMenu), this);
    g_signal_connect(icon.get(), "button-press-event", G_CALLBACK(Impl::pressed), this);
    g_signal_connect(icon.get(), "button-release-event", G_CALLBACK(Impl::released), this);
    g_signal_connect(icon.get(), "size-changed", G_CALLBACK(Impl::sizeChanged), this);
    g_signal_connect(icon.get(), "notify::embedded", G_CALLBACK(Impl::embeddedChanged), this);
    if (GtkWidget* widget = trayIconWidget(icon.get())) {
      iconDrawn = SignalConnection(
          widget, g_signal_connect_after(widget, "draw", G_CALLBACK(Impl::drawn), this));
    }
  }

  void removeIcon() {
    if (!icon) {
      return;
    }
    iconDrawn.disconnect();
    sampling.cancel();
    g_signal_handlers_disconnect_by_data(icon.get(), this);
    gtk_status_icon_set_visible(icon.get(), FALSE);
    icon.reset();
    drawnSize = 0;
    background.reset();
    inkChanged();
  }

  int iconSize() const { return std::max(16, icon ? gtk_status_icon_get_size(icon.get()) : 0); }

  void applyDescription() {
    if (AtkObject* accessible = trayIconAccessible(icon.get())) {
      atk_object_set_description(accessible, description.c_str());
    }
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
    if (!pinned) {
      return;
    }
    const int size = iconSize();
    symbol = drawStatusSymbol(size, *pinned, alpha, ink);
    pixbuf = toPixbuf(symbol);
    if (icon) {
      gtk_status_icon_set_from_pixbuf(icon.get(), pixbuf.get());
    }
    drawnSize = size;
    if (notifier) {
      notifier->setSymbol(*pinned, alpha);
    }
  }

  void inkChanged() {
    const Ink now = templateInk(trayForeground(), background, themePrefersDark());
    if (now != ink) {
      ink = now;
      redraw();
    }
  }

  // Only a tray that publishes no colours needs its background read.
  void sampleBackground() {
    if (!icon || !gtk_status_icon_is_embedded(icon.get()) || symbol.width == 0 ||
        trayForeground()) {
      return;
    }
    const auto now = backgroundBehindIcon(gtk_status_icon_get_x11_window_id(icon.get()), symbol);
    if (now && now != background) {
      background = now;
      inkChanged();
    }
  }

  static gboolean drawn(GtkWidget*, cairo_t*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->sampling.isPending()) {
      self->sampling = MainQueue::asyncAfter(kSampleDelay, [self] { self->sampleBackground(); });
    }
    return FALSE;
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
  // Docked in a new tray: its colours and its background count from now on.
  static void embeddedChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->appearance.followTray();
    self->background.reset();
    self->inkChanged();
  }
};

StatusItem::StatusItem() : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  impl_->notifier = std::make_unique<StatusNotifierItem>(StatusNotifierItem::Callbacks{
      .onActivate = [impl](int x, int y) { impl->notifierActivated(x, y); },
      .onMenuChosen =
          [impl](const std::string& action) {
            if (impl->onMenuChoice) {
              impl->onMenuChoice(action);
            }
          },
      .onRegistrationChanged = [impl] { impl->showOneItem(); },
  });
}

StatusItem::~StatusItem() {
  impl_->notifier.reset();
  impl_->removeIcon();
}

void StatusItem::setVisible(bool visible) {
  impl_->visible = visible;
  impl_->showOneItem();
}

void StatusItem::setToolTip(const std::string& text) {
  impl_->toolTip = text;
  if (impl_->icon) {
    gtk_status_icon_set_tooltip_text(impl_->icon.get(), text.c_str());
  }
  impl_->notifier->setTitle(text);
}

void StatusItem::setAccessibleName(const std::string& name) {
  impl_->title = name;
  if (impl_->icon) {
    gtk_status_icon_set_title(impl_->icon.get(), name.c_str());
  }
}

void StatusItem::setAccessibleValue(const std::string& value) {
  impl_->description = value;
  impl_->applyDescription();
}

void StatusItem::setSymbol(bool pinned, double alpha) {
  const int size = impl_->iconSize();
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

void StatusItem::setMenu(std::vector<StatusMenuItem> items) {
  impl_->notifier->setMenu(std::move(items));
}

void StatusItem::setOnMenuChoice(std::function<void(const std::string&)> chosen) {
  impl_->onMenuChoice = std::move(chosen);
}

bool StatusItem::isVisible() const {
  return impl_->visible;
}

bool StatusItem::hasImage() const {
  return bool(impl_->pixbuf);
}

bool StatusItem::isEmbedded() const {
  return impl_->notifier->isRegistered() ||
         (impl_->icon && gtk_status_icon_is_embedded(impl_->icon.get()));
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

std::optional<Ink> StatusItem::background() const {
  return impl_->background;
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
  static GdkPixbuf* pixbuf(const StatusItem& item) { return item.impl_->pixbuf.get(); }
};

GtkStatusIcon* statusItemIcon(const StatusItem& item) {
  return StatusItemAccess::icon(item);
}

GdkPixbuf* statusItemPixbuf(const StatusItem& item) {
  return StatusItemAccess::pixbuf(item);
}

AtkObject* statusItemAccessible(const StatusItem& item) {
  return trayIconAccessible(StatusItemAccess::icon(item));
}

unsigned long statusItemWindow(const StatusItem& item) {
  GtkStatusIcon* icon = StatusItemAccess::icon(item);
  return icon != nullptr ? gtk_status_icon_get_x11_window_id(icon) : 0;
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace brindlet
