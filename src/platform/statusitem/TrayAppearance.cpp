/*
 * Finds the window that owns the system tray selection, reads the colours published there as an
 * ink and writes a request for a dark or light look onto it. The free functions look the owner up
 * afresh on each call, while the watch remembers it and matches X events against that window. Once
 * that window is destroyed, tray events are ignored until followTray() finds a new owner; theme
 * changes still reach the callback. Without an X11 display, the tray parts do nothing and the ink
 * comes from the theme.
 */
#include "TrayAppearance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "DesktopColorScheme.h"
#include "GObjectPtr.h"

namespace brindlet {
namespace {

constexpr const char* kColorsProperty = "_NET_SYSTEM_TRAY_COLORS";
constexpr const char* kDarkRequestProperty = "_BRINDLET_TRAY_DARK";

Display* gdkXDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display)
                                                           : nullptr;
}

// The selection name carries the screen number, so screen 0 gives _NET_SYSTEM_TRAY_S0. The result
// is None when no tray owns it.
Window trayManager(Display* display) {
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False));
}

// The manager may go away between our calls.
struct ErrorTrap {
  // Create a trap only after gdkXDisplay() returned a display, since the push and pop need an X11
  // one. Each push needs its one pop, hence no copies.
  GdkDisplay* display = gdk_display_get_default();
  ErrorTrap() { gdk_x11_display_error_trap_push(display); }
  ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored(display); }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
};

}  // namespace

std::optional<Ink> trayForeground() {
  Display* display = gdkXDisplay();
  if (display == nullptr) {
    return std::nullopt;
  }
  ErrorTrap trap;
  const Window manager = trayManager(display);
  if (manager == None) {
    return std::nullopt;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display, manager, XInternAtom(display, kColorsProperty, False), 0, 12,
                         False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
  std::optional<Ink> ink;
  // A property of another type or format, or with fewer than three values, counts as no published
  // colours.
  if (status == Success && data != nullptr && type == XA_CARDINAL && format == 32 && count >= 3) {
    // Format-32 data arrives as longs; each colour channel is 16 bits.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // Clamped, so 65535 and anything above it give 1.0.
    auto channel = [](unsigned long value) { return std::min(value, 65535ul) / 65535.0; };
    ink = Ink{channel(values[0]), channel(values[1]), channel(values[2])};
  }
  if (data != nullptr) {
    XFree(data);
  }
  return ink;
}

Ink currentTemplateInk() {
  return templateInk(trayForeground(), std::nullopt, themePrefersDark());
}

struct TrayAppearanceWatch::Impl {
  std::function<void()> changed;
  Window manager = None;
  Atom colors = None;
  SignalConnection preferDark;
  SignalConnection themeName;

  // Always passes the event on, so GDK still handles it.
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const auto* event = static_cast<const XEvent*>(native);
    if (self->manager == None) {
      return GDK_FILTER_CONTINUE;
    }
    if (event->type == PropertyNotify && event->xproperty.window == self->manager &&
        event->xproperty.atom == self->colors) {
      self->changed();
    } else if (event->type == DestroyNotify && event->xdestroywindow.window == self->manager) {
      // Cleared before the callback, so that a followTray() made from inside it keeps the new
      // window.
      self->manager = None;
      self->changed();
    }
    return GDK_FILTER_CONTINUE;
  }

  static void settingChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<Impl*>(data)->changed();
  }
};

TrayAppearanceWatch::TrayAppearanceWatch(std::function<void()> changed)
    : impl_(std::make_unique<Impl>()) {
  impl_->changed = std::move(changed);
  if (GtkSettings* settings = gtk_settings_get_default()) {
    impl_->preferDark = SignalConnection(
        settings, g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                                   G_CALLBACK(Impl::settingChanged), impl_.get()));
    impl_->themeName =
        SignalConnection(settings, g_signal_connect(settings, "notify::gtk-theme-name",
                                                    G_CALLBACK(Impl::settingChanged), impl_.get()));
  }
  // A null window means events for all windows arrive, which is why the filter compares window
  // ids.
  gdk_window_add_filter(nullptr, Impl::filter, impl_.get());
  followTray();
}

TrayAppearanceWatch::~TrayAppearanceWatch() {
  // Must match the function and data given when it was added, and runs while impl_ is still alive.
  gdk_window_remove_filter(nullptr, Impl::filter, impl_.get());
}

// Does not call the callback itself; a caller that needs the new tray's ink must ask for it.
void TrayAppearanceWatch::followTray() {
  Display* display = gdkXDisplay();
  if (display == nullptr) {
    return;
  }
  ErrorTrap trap;
  impl_->colors = XInternAtom(display, kColorsProperty, False);
  impl_->manager = trayManager(display);
  if (impl_->manager == None) {
    return;
  }
  // Added to what this connection already asks of the window (GTK's tray icon asks too).
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, impl_->manager, &attributes)) {
    // XSelectInput replaces this client's whole mask, so the old bits must be passed again. The
    // two added ones bring PropertyNotify and DestroyNotify to the filter.
    XSelectInput(display, impl_->manager,
                 attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
  }
}

bool requestTrayAppearance(bool dark) {
  Display* display = gdkXDisplay();
  if (display == nullptr) {
    return false;
  }
  ErrorTrap trap;
  const Window manager = trayManager(display);
  if (manager == None) {
    return false;
  }
  // Xlib takes format-32 data as longs, even where a long has 64 bits.
  const long value = dark ? 1 : 0;
  XChangeProperty(display, manager, XInternAtom(display, kDarkRequestProperty, False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
  XFlush(display);
  // Says only that a tray was there to ask, not that it reacted.
  return true;
}

}  // namespace brindlet
