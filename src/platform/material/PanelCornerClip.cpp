/*
 * Rounds a panel's corners in two ways and can ask the X server whether the result took hold. The
 * draw handler clips the GTK drawing on every paint, while the size-allocate handler gives the
 * window a bounding shape built row by row, again only when the size changes. Both handlers work
 * on the one Impl, whose radius is fixed at construction. The check reads the shape back from the
 * server and does not use the clip object.
 */
#include "PanelCornerClip.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GObjectPtr.h"
#include "Handles.h"
#include "NotePanelInternals.h"
#include "RoundedMask.h"

namespace brindlet {

namespace {

// The rounded rectangle as whole pixels, row by row along the corners: the window's shape, which
// also cuts what child windows of the page draw (the drawing clip alone does not reach them).
CairoRegionPtr roundedRegion(int width, int height, double radius) {
  CairoRegionPtr region = CairoRegionPtr::adopt(cairo_region_create());
  // Limited to half the shorter side, so opposite corners meet at most: a 40 by 16 window with
  // radius 12 uses 8.
  const double r = std::min({radius, width / 2.0, height / 2.0});
  const int band = int(std::ceil(r));
  for (int y = 0; y < height; ++y) {
    const int fromEdge = std::min(y, height - 1 - y);
    int inset = 0;
    if (fromEdge < band) {
      // The circle is sampled at the row's middle. With radius 12 the outermost row has dy = 11.5,
      // the root is about 3.43 and the inset rounds to 9; in the twelfth row it is 0. The max
      // guards radii below 0.25, where dy exceeds r and the root would be of a negative number.
      const double dy = r - (fromEdge + 0.5);
      inset = int(std::lround(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
    }
    const cairo_rectangle_int_t row{inset, y, width - 2 * inset, 1};
    cairo_region_union_rectangle(region.get(), &row);
  }
  return region;
}

std::vector<XRectangle> boundingShape(Display* display, Window window) {
  const XserverRegion region = XFixesCreateRegionFromWindow(display, window, ShapeBounding);
  int count = 0;
  UniqueHandle<XRectangle, XFree> rectangles(XFixesFetchRegion(display, region, &count));
  // The fetched rectangles are a copy on the client's side, so the server's region can go at once,
  // whether or not the fetch worked.
  XFixesDestroyRegion(display, region);
  if (!rectangles) {
    return {};
  }
  return std::vector<XRectangle>(rectangles.get(), rectangles.get() + count);
}

bool covers(const std::vector<XRectangle>& shape, int x, int y) {
  return std::any_of(shape.begin(), shape.end(), [x, y](const XRectangle& r) {
    // Right and bottom edges are exclusive: a rectangle at 0 with width 10 covers 0 to 9.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  });
}

}  // namespace

bool panelCornersCutAway(const NotePanel& panel) {
  GtkWidget* widget = panelWindow(panel);
  GdkWindow* window =
      widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
  if (!window || !GDK_IS_X11_WINDOW(window)) {
    return false;
  }
  Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
  const auto shape = boundingShape(display, gdk_x11_window_get_xid(window));
  const int scale = gdk_window_get_scale_factor(window);
  // The server's rectangles are in device pixels: a window of 300 by 200 at scale 2 has its last
  // corner at (599, 399).
  const int w = gdk_window_get_width(window) * scale;
  const int h = gdk_window_get_height(window) * scale;
  const bool cornersOut = !covers(shape, 0, 0) && !covers(shape, w - 1, 0) &&
                          !covers(shape, 0, h - 1) && !covers(shape, w - 1, h - 1);
  // Without this, an empty shape, which is also what a failed fetch yields, would pass as having
  // its corners cut.
  const bool bodyIn = covers(shape, w / 2, h / 2) && covers(shape, w / 2, 0) &&
                      covers(shape, w / 2, h - 1) && covers(shape, 0, h / 2) &&
                      covers(shape, w - 1, h / 2);
  return w > 0 && h > 0 && cornersOut && bodyIn;
}

struct PanelCornerClip::Impl {
  double radius = 0;
  SignalConnection draw;
  SignalConnection sizeAllocate;
  int shapedWidth = 0;
  int shapedHeight = 0;

  static void allocated(GtkWidget* window, GdkRectangle* allocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // The radius never changes, so an equal size means an equal shape; this saves one region union
    // for each pixel row.
    if (allocation->width == self->shapedWidth && allocation->height == self->shapedHeight) {
      return;
    }
    self->shapedWidth = allocation->width;
    self->shapedHeight = allocation->height;
    const CairoRegionPtr region =
        roundedRegion(allocation->width, allocation->height, self->radius);
    gtk_widget_shape_combine_region(window, region.get());
  }

  // Runs before the window's own drawing, which, children included, inherits the clip.
  static gboolean clip(GtkWidget* window, cairo_t* cr, gpointer data) {
    const auto* self = static_cast<const Impl*>(data);
    traceRoundedRectangle(cr, gtk_widget_get_allocated_width(window),
                          gtk_widget_get_allocated_height(window), self->radius);
    cairo_clip(cr);
    // FALSE lets the window's normal drawing go on. The clip is left set on purpose, as a restore
    // here would undo it before anything is drawn.
    return FALSE;
  }
};

PanelCornerClip::PanelCornerClip(NotePanel& panel, double radius)
    : impl_(std::make_unique<Impl>()) {
  impl_->radius = radius;
  // Without a window nothing is connected and the object only remembers its radius.
  if (GtkWidget* window = panelWindow(panel)) {
    impl_->draw = SignalConnection(
        window, g_signal_connect(window, "draw", G_CALLBACK(Impl::clip), impl_.get()));
    impl_->sizeAllocate = SignalConnection(
        window,
        g_signal_connect(window, "size-allocate", G_CALLBACK(Impl::allocated), impl_.get()));
    gtk_widget_queue_draw(window);
  }
}

PanelCornerClip::~PanelCornerClip() = default;

double PanelCornerClip::radius() const {
  return impl_->radius;
}

}  // namespace brindlet
