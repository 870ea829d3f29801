/*
 * Turns outlines into the input region of an unseen X window and calls back when the pointer
 * enters it. show() shapes the window before mapping it, hide() unmaps it, and onEvent() picks
 * this window's enter events out of those the connection delivers. The shown flag ties the three
 * together.
 */
#include "PointerEntryShape.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Handles.h"
#include "Screens.h"

namespace brindlet {

PointerEntryShape::PointerEntryShape(std::shared_ptr<PrivateXConnection> connection,
                                     std::function<void()> onEnter)
    : connection_(std::move(connection)), onEnter_(std::move(onEnter)) {
  subscription_ = connection_->subscribe([this](XEvent& event) { onEvent(event); });
  XSetWindowAttributes attributes{};
  // Keeps the window manager from placing or decorating the window.
  attributes.override_redirect = True;
  attributes.event_mask = EnterWindowMask;
  window_ = XCreateWindow(connection_->display(), connection_->rootWindow(), 0, 0, 1, 1, 0, 0,
                          InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
}

PointerEntryShape::~PointerEntryShape() {
  // The callback captures this, so the subscription goes first.
  subscription_.reset();
  XDestroyWindow(connection_->display(), window_);
  XFlush(connection_->display());
}

void PointerEntryShape::show(const std::vector<Outline>& outlines) {
  if (outlines.empty()) {
    hide();
    return;
  }
  if (shown_ && outlines == outlines_) {
    return;
  }
  Display* display = connection_->display();
  // Shaped before it is mapped, so the pointer can't enter through an earlier shape.
  reshape(outlines);
  if (!shown_) {
    shown_ = true;
    XMapRaised(display, window_);
  }
  XFlush(display);
}

void PointerEntryShape::hide() {
  if (!shown_) {
    return;
  }
  // Cleared first, so an enter event still queued from before the unmap is ignored by onEvent.
  shown_ = false;
  XUnmapWindow(connection_->display(), window_);
  XFlush(connection_->display());
}

// The window spans the outlines' bounds in root pixels; its input shape is their union.
void PointerEntryShape::reshape(const std::vector<Outline>& outlines) {
  outlines_ = outlines;
  const RootCoordinates root = Screens::rootCoordinates();
  // X works in device pixels: at scale 2 a root coordinate of 10.3 becomes 20.6 and rounds to 21.
  const double scale = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
  std::vector<std::vector<XPoint>> polygons;
  double left = INFINITY;
  double top = INFINITY;
  double right = -INFINITY;
  double bottom = -INFINITY;
  for (const Outline& outline : outlines) {
    auto& polygon = polygons.emplace_back();
    for (const Point& corner : outline) {
      const Point pixel = root.toRoot(corner);
      const double x = std::round(pixel.x * scale);
      const double y = std::round(pixel.y * scale);
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
      // XPoint holds 16-bit values, so far-off corners are clamped rather than wrapped.
      polygon.push_back(
          {short(std::clamp(x, -32768.0, 32767.0)), short(std::clamp(y, -32768.0, 32767.0))});
    }
  }
  // With no corners the bounds are still infinite, which must not be cast to int; a flat outline
  // has no area. Both fall back to the origin.
  if (!(left < right && top < bottom)) {
    left = right = top = bottom = 0;
  }
  const int originX = int(left);
  const int originY = int(top);
  UniqueHandle<_XRegion, XDestroyRegion> shape(XCreateRegion());
  for (auto& polygon : polygons) {
    for (XPoint& point : polygon) {
      // The shape is relative to the window: with a left bound of 100, a corner at 130 becomes 30.
      point.x = short(point.x - originX);
      point.y = short(point.y - originY);
    }
    UniqueHandle<_XRegion, XDestroyRegion> piece(
        XPolygonRegion(polygon.data(), int(polygon.size()), WindingRule));
    XUnionRegion(shape.get(), piece.get(), shape.get());
  }
  Display* display = connection_->display();
  // X rejects a zero width or height, hence at least 1.
  XMoveResizeWindow(display, window_, originX, originY, unsigned(std::max(1.0, right - left)),
                    unsigned(std::max(1.0, bottom - top)));
  XShapeCombineRegion(display, window_, ShapeInput, 0, 0, shape.get(), ShapeSet);
  if (shown_) {
    XRaiseWindow(display, window_);
  }
}

void PointerEntryShape::onEvent(XEvent& event) {
  if (event.type == EnterNotify && shown_ && event.xcrossing.window == window_) {
    onEnter_();  // may destroy us: nothing after it
  }
}

}  // namespace brindlet
