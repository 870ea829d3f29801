/*
 * Reads monitors, work areas and the pointer from GDK's default display and converts them from
 * root-window coordinates into the global space, using a RootCoordinates built from the primary
 * monitor's rectangle. Nothing is cached here, and a missing display yields an empty or default
 * value. Pointer reads take one server reply and pass it to pointerFromRoot(), which callers
 * holding their own reading can enter directly. Change notices run separately: two GdkScreen
 * signals and a root-window property filter all end in the same callback.
 */
#include "Screens.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "GObjectPtr.h"

namespace brindlet {
namespace {

Rect toRect(const GdkRectangle& r) {
  return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

GdkMonitor* primaryMonitor(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // GDK returns null when no monitor is marked primary. Monitor 0 then stands in, so null remains
  // only for a display without monitors.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  return monitor;
}

}  // namespace

RootCoordinates Screens::rootCoordinates() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return {};
  }
  GdkMonitor* primary = primaryMonitor(display);
  if (!primary) {
    return {};
  }
  GdkRectangle geometry;
  gdk_monitor_get_geometry(primary, &geometry);
  return {toRect(geometry)};
}

std::vector<Screen> Screens::all() {
  std::vector<Screen> screens;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return screens;
  }
  // One conversion serves the whole list, so all frames and work areas share the same anchor.
  RootCoordinates root = rootCoordinates();
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    GdkRectangle workarea;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workarea);
    // The string is the index in the display's list, not a lasting identity: after a monitor is
    // unplugged, another may get its number.
    screens.push_back({root.fromRoot(toRect(geometry)), root.fromRoot(toRect(workarea)),
                       std::to_string(i), double(gdk_monitor_get_scale_factor(monitor))});
  }
  return screens;
}

std::optional<Screen> Screens::main() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return std::nullopt;
  }
  GdkMonitor* primary = primaryMonitor(display);
  auto screens = all();
  // all() pushes one entry per monitor index, so screens[i] describes monitor i and comparing
  // GDK's pointers finds the primary.
  for (int i = 0; i < int(screens.size()); ++i) {
    if (gdk_display_get_monitor(display, i) == primary) {
      return screens[i];
    }
  }
  return std::nullopt;
}

namespace {

// Root position and button mask of the pointer, from the X server.
bool queryPointer(int& rootX, int& rootY, unsigned& mask) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Window root = DefaultRootWindow(xdisplay);
  Window rootReturn = 0;
  Window child = 0;
  int winX = 0;
  int winY = 0;
  // False when the pointer is on another X screen than root; pointer() then returns its default
  // state.
  return XQueryPointer(xdisplay, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
}

}  // namespace

namespace {

// X numbers the middle button 2 and the right one 3, while our bits run left, right, middle: left
// and right held give 3, middle alone gives 4.
unsigned buttonBits(unsigned mask) {
  unsigned buttons = 0;
  if (mask & Button1Mask)
    buttons |= 1u << 0;
  if (mask & Button3Mask)
    buttons |= 1u << 1;
  if (mask & Button2Mask)
    buttons |= 1u << 2;
  return buttons;
}

}  // namespace

// Pairing this with pressedMouseButtons() costs two round trips and may straddle a move; pointer()
// takes both from one reply.
Point Screens::mouseLocation() {
  return pointer().location;
}

unsigned Screens::pressedMouseButtons() {
  return pointer().buttons;
}

Screens::PointerState Screens::pointer() {
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  if (!queryPointer(x, y, mask)) {
    return {};
  }
  return pointerFromRoot(x, y, mask);
}

Screens::PointerState Screens::pointerFromRoot(int rootX, int rootY, unsigned buttonMask) {
  if (!gdk_display_get_default()) {
    return {};
  }
  // X reports device pixels; our points are GDK's logical pixels.
  int scale = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
  // Dividing as double keeps fractions: at scale 2, device x 3841 becomes 1920.5.
  return {rootCoordinates().fromRoot(Point{double(rootX) / scale, double(rootY) / scale}),
          buttonBits(buttonMask)};
}

// GDK holds this object's address as callback data, so it must not move. Moving the subscription
// only hands over the unique_ptr.
struct ScreenChangeSubscription::Impl {
  std::function<void()> onChange;
  SignalConnection monitorsChanged;
  SignalConnection sizeChanged;
  // GDK reads the work area afresh each time but says nothing when it changes: we watch the
  // root window's _NET_WORKAREA ourselves.
  GdkWindow* root = nullptr;  // owned by GDK for the display's life
  Atom workArea = None;

  ~Impl() {
    // Removal must name the same function and data as the installation; root stays null if no
    // filter was installed.
    if (root != nullptr) {
      gdk_window_remove_filter(root, &Impl::rootFilter, this);
    }
  }

  void call() {
    auto fn = onChange;  // the callback may end the subscription
    if (fn) {
      fn();
    }
  }

  static void notify(GdkScreen*, gpointer data) { static_cast<Impl*>(data)->call(); }

  static GdkFilterReturn rootFilter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const auto* event = static_cast<const XEvent*>(static_cast<void*>(native));
    if (event->type == PropertyNotify && event->xproperty.atom == self->workArea) {
      // The callback may have destroyed self, so nothing after this touches it.
      self->call();
    }
    return GDK_FILTER_CONTINUE;
  }

  void followWorkArea(GdkScreen* screen) {
    GdkDisplay* display = gdk_screen_get_display(screen);
    if (!GDK_IS_X11_DISPLAY(display)) {
      return;
    }
    root = gdk_screen_get_root_window(screen);
    workArea = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WORKAREA");
    // Setting events replaces the whole mask, so the bits GDK already selected are kept.
    gdk_window_set_events(root,
                          GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, &Impl::rootFilter, this);
  }
};

ScreenChangeSubscription::ScreenChangeSubscription() = default;

ScreenChangeSubscription::ScreenChangeSubscription(std::function<void()> onChange)
    : impl_(std::make_unique<Impl>()) {
  impl_->onChange = std::move(onChange);
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) {
    return;
  }
  impl_->monitorsChanged = SignalConnection(
      screen, g_signal_connect(screen, "monitors-changed", G_CALLBACK(Impl::notify), impl_.get()));
  impl_->sizeChanged = SignalConnection(
      screen, g_signal_connect(screen, "size-changed", G_CALLBACK(Impl::notify), impl_.get()));
  impl_->followWorkArea(screen);
}

// False for a moved-from object, and when there was no screen at construction, so a caller can
// tell that it must subscribe again.
bool ScreenChangeSubscription::watching() const {
  return impl_ && impl_->monitorsChanged.connected();
}

ScreenChangeSubscription::ScreenChangeSubscription(ScreenChangeSubscription&&) noexcept = default;
ScreenChangeSubscription& ScreenChangeSubscription::operator=(ScreenChangeSubscription&&) noexcept =
    default;
ScreenChangeSubscription::~ScreenChangeSubscription() = default;

ScreenChangeSubscription Screens::observeChanges(std::function<void()> onChange) {
  return ScreenChangeSubscription(std::move(onChange));
}

}  // namespace brindlet
