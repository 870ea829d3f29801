/*
 * Turns screen zones into raised InputOnly X windows and reports the pointer entering one through
 * a callback. show() creates windows when the zone list changes and maps them, while hide() only
 * unmaps them, so showing the same zones again reuses the same windows. While the strips are
 * shown, the root window reports other top-level windows being mapped or reconfigured, and a
 * delayed raise puts the strips back on top.
 */
#include "PointerEntryStrips.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Screens.h"

namespace brindlet {
namespace {

constexpr double kRaiseInterval = 0.1;

struct PixelRect {
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

// Device pixels of the root window, rounded outwards so the strip never falls short.
PixelRect rootPixels(const Rect& global) {
  const Rect root = Screens::rootCoordinates().toRoot(global);
  const int scale = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
  // At scale 2, x 10.3 with width 5 spans 20.6 to 30.6, which gives left 20, right 31 and a width
  // of 11 pixels.
  const double left = std::floor(root.x * scale);
  const double top = std::floor(root.y * scale);
  const double right = std::ceil((root.x + root.width) * scale);
  const double bottom = std::ceil((root.y + root.height) * scale);
  // X refuses a window of zero width or height, so an empty zone still gets one pixel.
  return {int(left), int(top), unsigned(std::max(1.0, right - left)),
          unsigned(std::max(1.0, bottom - top))};
}

}  // namespace

PointerEntryStrips::PointerEntryStrips(std::shared_ptr<PrivateXConnection> connection,
                                       std::function<void()> onEnter)
    : connection_(std::move(connection)), onEnter_(std::move(onEnter)) {
  subscription_ = connection_->subscribe([this](XEvent& event) { onEvent(event); });
}

PointerEntryStrips::~PointerEntryStrips() {
  // Events are cut off first, so onEvent() no longer runs for windows that are being torn down.
  subscription_.reset();
  hide();
  destroyWindows();
}

void PointerEntryStrips::show(const std::vector<Rect>& zones) {
  Display* display = connection_->display();
  if (zones != zones_) {
    hide();
    destroyWindows();
    zones_ = zones;
    for (const Rect& zone : zones_) {
      const PixelRect pixels = rootPixels(zone);
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      attributes.event_mask = EnterWindowMask;
      windows_.push_back(XCreateWindow(display, connection_->rootWindow(), pixels.x, pixels.y,
                                       pixels.width, pixels.height, 0, 0, InputOnly, CopyFromParent,
                                       CWOverrideRedirect | CWEventMask, &attributes));
    }
  }
  if (shown_) {
    return;
  }
  shown_ = true;
  // Restacking of other top-level windows tells us when one covers a strip.
  XSelectInput(display, connection_->rootWindow(), SubstructureNotifyMask);
  for (unsigned long window : windows_) {
    XMapRaised(display, window);
  }
  XFlush(display);
}

void PointerEntryStrips::hide() {
  raise_.cancel();
  if (!shown_) {
    return;
  }
  shown_ = false;
  Display* display = connection_->display();
  XSelectInput(display, connection_->rootWindow(), NoEventMask);
  for (unsigned long window : windows_) {
    XUnmapWindow(display, window);
  }
  XFlush(display);
}

void PointerEntryStrips::destroyWindows() {
  for (unsigned long window : windows_) {
    XDestroyWindow(connection_->display(), window);
  }
  windows_.clear();
  zones_.clear();
  XFlush(connection_->display());
}

bool PointerEntryStrips::ours(unsigned long window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void PointerEntryStrips::keepOnTop() {
  // Requests made while a raise is pending are dropped, so a burst of restacking costs one raise
  // per interval.
  if (!shown_ || raise_.isPending()) {
    return;
  }
  raise_ = MainQueue::asyncAfter(kRaiseInterval, [this] {
    if (!shown_) {
      return;
    }
    for (unsigned long window : windows_) {
      XRaiseWindow(connection_->display(), window);
    }
    XFlush(connection_->display());
  });
}

void PointerEntryStrips::onEvent(XEvent& event) {
  switch (event.type) {
    case EnterNotify:
      // An entry queued before hide() can still be read after it, and is ignored then.
      if (shown_ && ours(event.xcrossing.window)) {
        onEnter_();  // may destroy us: nothing after it
      }
      return;
    case ConfigureNotify:
      // Raising a strip can itself produce a ConfigureNotify. With several strips, answering those
      // could schedule raises without end.
      if (!ours(event.xconfigure.window)) {
        keepOnTop();
      }
      return;
    case MapNotify:
      if (!ours(event.xmap.window)) {
        keepOnTop();
      }
      return;
    default:
      return;
  }
}

}  // namespace brindlet
