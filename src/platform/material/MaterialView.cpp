/*
 * Paints tinted, rotated rounded shapes, one drawing area per view, inside a single GtkFixed, and
 * publishes their rectangles for the compositor to blur. A geometry setter places its widget at
 * once through changed() and queues one update on the main queue; that update places the views
 * again if the content height has changed, then rewrites the window property. Setters for colour,
 * corner radius and alpha only queue a redraw. The layer keeps raw pointers to its views' state
 * and the views keep weak ones back, so each view takes itself off the list when destroyed.
 */
#include "MaterialView.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "GObjectPtr.h"
#include "MainQueue.h"
#include "NotePanelInternals.h"
#include "RoundedMask.h"

namespace brindlet {

namespace {

constexpr const char* kBlurRegionProperty = "_KDE_NET_WM_BLUR_BEHIND_REGION";

double radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

struct Tint {
  double red, green, blue, alpha;
};

// Light and dark fills standing in for the HUD material in either appearance. Most X11
// desktops blur nothing behind a window: the fill is opaque enough that text on it keeps its
// contrast whatever the desktop shows, yet lets a trace of it through.
Tint tintFor(MaterialAppearance appearance) {
  return appearance == MaterialAppearance::darkAqua ? Tint{0.12, 0.12, 0.14, 0.94}
                                                    : Tint{0.97, 0.97, 0.98, 0.94};
}

// Whole pixels covering a rectangle, with one pixel to spare for antialiasing.
GdkRectangle pixelBounds(const Rect& r) {
  // Rounds outwards, so fractional edges stay inside: x 10.3 with width 20 gives left 9 and right
  // 32, a width of 23.
  int x = int(std::floor(r.x)) - 1;
  int y = int(std::floor(r.y)) - 1;
  int right = int(std::ceil(r.maxX())) + 1;
  int bottom = int(std::ceil(r.maxY())) + 1;
  return {x, y, std::max(1, right - x), std::max(1, bottom - y)};
}

}  // namespace

Rect rotatedBoundingBox(const Rect& frame, double degrees) {
  // Absolute values keep both terms adding up in every quadrant; at 120 degrees the cosine is
  // negative and would shrink the box instead. A 100 by 50 frame turned by 90 degrees gives 50 by
  // 100 around the same centre.
  double c = std::abs(std::cos(radians(degrees)));
  double s = std::abs(std::sin(radians(degrees)));
  double width = frame.width * c + frame.height * s;
  double height = frame.width * s + frame.height * c;
  return {frame.midX() - width / 2, frame.midY() - height / 2, width, height};
}

// --- Layer ---

struct MaterialLayer::Impl {
  NotePanel* panel = nullptr;
  GObjectPtr<GtkWidget> fixed;
  // Not owned: the MaterialView constructor adds its state here and the destructor erases it.
  std::vector<MaterialView::Impl*> views;
  SignalConnection sizeAllocate;
  SignalConnection realize;
  // No real height equals -1, so the first update places every view.
  int placedHeight = -1;
  // The queued callback holds a raw this, so the destructor has to cancel it before the state goes
  // away.
  ScheduledWork pendingUpdate;

  // Height of the content the frames are measured in: the panel's content, never the layer's
  // own allocation, which a view overhanging the panel stretches (and the next placement would
  // follow, step by step).
  double contentHeight() const {
    GtkWidget* content = gtk_widget_get_parent(fixed.get());
    if (content && gtk_widget_get_realized(content)) {
      int height = gtk_widget_get_allocated_height(content);
      // GTK reports a height of 1 for a widget that has not been laid out yet; the panel's own
      // frame serves until then.
      if (height > 1) {
        return height;
      }
    }
    return panel->frame().height;
  }

  void scheduleUpdate() {
    // Requests made while an update is pending merge into it, so setting frame and rotation in a
    // row publishes the region once.
    if (!pendingUpdate.isPending()) {
      pendingUpdate = MainQueue::async([this] { update(); });
    }
  }

  void update();
  void publishBlurRegion();
};

// --- View ---

struct MaterialView::Impl {
  // Weak, so that a view can outlive its layer: once lock() fails, geometry setters still store
  // their values but place nothing.
  std::weak_ptr<MaterialLayer::Impl> layer;
  GObjectPtr<GtkWidget> area;
  SignalConnection draw;
  RoundedMask mask;
  MaterialAppearance appearance = MaterialAppearance::aqua;
  Rect frame;
  double rotation = 0;
  double cornerRadius = 0;
  double alpha = 1;
  GdkRectangle placed = {0, 0, 0, 0};  // the widget's rectangle in the layer (top-left origin)
  // The shape's centre measured from the widget's own corner. It keeps the fraction that the
  // whole-pixel bounds drop, so slow movements don't jump from pixel to pixel.
  double placedCentreX = 0;
  double placedCentreY = 0;

  explicit Impl(double maskRadius) : mask(maskRadius) {}

  // Positions the widget over the rotated shape; the layer's height turns our bottom-left
  // frame into GTK's top-left coordinates.
  void place(double contentHeight) {
    auto owner = layer.lock();
    if (!owner) {
      return;
    }
    Rect box = rotatedBoundingBox(frame, rotation);
    // With a content height of 400, a box from y 50 to y 150 gets its top edge at 400 - 150 = 250.
    Rect topLeft{box.x, contentHeight - box.maxY(), box.width, box.height};
    GdkRectangle bounds = pixelBounds(topLeft);
    placedCentreX = frame.midX() - bounds.x;
    placedCentreY = contentHeight - frame.midY() - bounds.y;
    // GTK lays out again after a move or a new size request, so both are made only on a real
    // change. The zeros in placed agree with the (0, 0) position the constructor gives the widget.
    if (bounds.x != placed.x || bounds.y != placed.y) {
      gtk_fixed_move(GTK_FIXED(owner->fixed.get()), area.get(), bounds.x, bounds.y);
    }
    if (bounds.width != placed.width || bounds.height != placed.height) {
      gtk_widget_set_size_request(area.get(), bounds.width, bounds.height);
    }
    placed = bounds;
    // Needed even when the bounds stay the same: turning from 30 to -30 degrees gives an equal box
    // but a different picture.
    gtk_widget_queue_draw(area.get());
  }

  void changed() {
    // The widget moves now, using the current height; only the property write waits for the queued
    // update.
    if (auto owner = layer.lock()) {
      place(owner->contentHeight());
      owner->scheduleUpdate();
    }
  }

  void paint(cairo_t* cr) const {
    if (frame.isEmpty() || alpha <= 0) {
      return;
    }
    cairo_save(cr);
    cairo_translate(cr, placedCentreX, placedCentreY);
    // Counter-clockwise with y up is clockwise-negative with GTK's y down.
    cairo_rotate(cr, -radians(rotation));
    // Moves the origin from the centre to the unrotated shape's top-left corner, where the outline
    // and the mask both start. It must follow the rotation, or the shape would turn about its
    // corner.
    cairo_translate(cr, -frame.width / 2, -frame.height / 2);
    traceRoundedRectangle(cr, frame.width, frame.height, cornerRadius);
    // A pixel has to lie inside both this outline and the mask below, so the larger rounding wins;
    // a corner radius of 0 leaves the mask alone in charge.
    cairo_clip(cr);
    // The tinted shape is finished in a group first, then faded as a whole. The two alphas
    // multiply: 0.94 at a view alpha of 0.5 shows as 0.47.
    cairo_push_group(cr);
    Tint tint = tintFor(appearance);
    cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
    mask.paintStretched(cr, frame.width, frame.height);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }
};

void MaterialLayer::Impl::update() {
  int height = int(contentHeight());
  // Frames count from the bottom and GTK from the top, so a taller content shifts every widget:
  // growing from 400 to 420 moves each one down by 20.
  if (height != placedHeight) {
    placedHeight = height;
    for (auto* view : views) {
      view->place(height);
    }
  }
  publishBlurRegion();
}

void MaterialLayer::Impl::publishBlurRegion() {
  GtkWidget* toplevel = gtk_widget_get_toplevel(fixed.get());
  // gtk_widget_get_toplevel returns the topmost ancestor even when that is no window, as happens
  // while the layer is not inside one.
  if (!gtk_widget_is_toplevel(toplevel)) {
    return;
  }
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window || !GDK_IS_X11_WINDOW(window)) {
    return;  // published again once realized
  }
  int offsetX = 0;
  int offsetY = 0;
  if (!gtk_widget_translate_coordinates(fixed.get(), toplevel, 0, 0, &offsetX, &offsetY)) {
    offsetX = 0;
    offsetY = 0;
  }
  // GDK measures in logical pixels and the property in device pixels. At scale 2, a widget at (9,
  // 249) of 102 by 102 is written as 18, 498, 204, 204.
  int scale = std::max(1, gdk_window_get_scale_factor(window));
  // X expects format-32 data as longs.
  std::vector<long> region;
  for (auto* view : views) {
    if (view->frame.isEmpty()) {
      continue;
    }
    for (int value : {view->placed.x + offsetX, view->placed.y + offsetY, view->placed.width,
                      view->placed.height}) {
      region.push_back(long(value) * scale);
    }
  }
  GdkAtom property = gdk_atom_intern_static_string(kBlurRegionProperty);
  // By the KDE convention an empty property asks for blur behind the whole window, so having no
  // shapes means deleting it.
  if (region.empty()) {
    gdk_property_delete(window, property);
  } else {
    gdk_property_change(window, property, gdk_atom_intern_static_string("CARDINAL"), 32,
                        GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(region.data()),
                        int(region.size()));
  }
}

MaterialLayer::MaterialLayer(NotePanel& panel) : impl_(std::make_shared<Impl>()) {
  impl_->panel = &panel;
  impl_->fixed = GObjectPtr<GtkWidget>::sink(gtk_fixed_new());
  GtkWidget* fixed = impl_->fixed.get();
  gtk_widget_set_hexpand(fixed, TRUE);
  gtk_widget_set_vexpand(fixed, TRUE);
  Impl* raw = impl_.get();
  // The update is queued, not run here: moving children during a size allocation would ask for a
  // new layout in the middle of the current one.
  impl_->sizeAllocate = SignalConnection(
      fixed, g_signal_connect(fixed, "size-allocate",
                              G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer data) {
                                static_cast<Impl*>(data)->scheduleUpdate();
                              }),
                              raw));
  // The property needs an X window, so an update that came before realization has to be made up
  // for here.
  impl_->realize = SignalConnection(
      fixed, g_signal_connect(fixed, "realize", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                                static_cast<Impl*>(data)->scheduleUpdate();
                              }),
                              raw));
  gtk_widget_show(fixed);
  addPanelLayer(panel, fixed, PanelLayer::UnderWebView);
}

MaterialLayer::~MaterialLayer() {
  // The order matters: first no callback may run any more, then the emptied list makes the publish
  // delete the property, and that publish still needs the widget inside the panel to find its
  // window.
  impl_->pendingUpdate.cancel();
  impl_->views.clear();
  impl_->publishBlurRegion();  // no views: removes the property
  removePanelLayer(*impl_->panel, impl_->fixed.get());
}

// --- View ---

MaterialView::MaterialView(MaterialLayer& layer, double maskRadius)
    : impl_(std::make_unique<Impl>(maskRadius)) {
  impl_->layer = layer.impl_;
  impl_->area = GObjectPtr<GtkWidget>::sink(gtk_drawing_area_new());
  GtkWidget* area = impl_->area.get();
  impl_->draw = SignalConnection(
      area, g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) {
                               static_cast<const Impl*>(data)->paint(cr);
                               return gboolean(FALSE);
                             }),
                             impl_.get()));
  gtk_widget_set_size_request(area, 1, 1);
  gtk_fixed_put(GTK_FIXED(layer.impl_->fixed.get()), area, 0, 0);
  gtk_widget_show(area);
  // The state sits behind a unique_ptr and keeps its address, so the raw pointer holds until the
  // destructor erases it.
  layer.impl_->views.push_back(impl_.get());
  layer.impl_->scheduleUpdate();
}

MaterialView::~MaterialView() {
  // With the layer gone there is no list or container left to leave. Otherwise the queued update
  // takes this view's rectangle out of the blur region.
  if (auto owner = impl_->layer.lock()) {
    std::erase(owner->views, impl_.get());
    gtk_container_remove(GTK_CONTAINER(owner->fixed.get()), impl_->area.get());
    owner->scheduleUpdate();
  }
}

void MaterialView::setAppearance(MaterialAppearance appearance) {
  if (impl_->appearance != appearance) {
    impl_->appearance = appearance;
    // The blur region depends on geometry alone, so a redraw is enough.
    gtk_widget_queue_draw(impl_->area.get());
  }
}

void MaterialView::setFrame(Rect frame) {
  if (impl_->frame != frame) {
    impl_->frame = frame;
    impl_->changed();
  }
}

void MaterialView::setFrameCenterRotation(double degrees) {
  if (impl_->rotation != degrees) {
    impl_->rotation = degrees;
    impl_->changed();
  }
}

void MaterialView::setCornerRadius(double radius) {
  if (impl_->cornerRadius != radius) {
    impl_->cornerRadius = radius;
    gtk_widget_queue_draw(impl_->area.get());
  }
}

void MaterialView::setAlpha(double alpha) {
  // NaN would pass through clamp, and as it never equals itself, every later call would count as a
  // change; it becomes 0, which paints nothing.
  alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
  if (impl_->alpha != alpha) {
    impl_->alpha = alpha;
    gtk_widget_queue_draw(impl_->area.get());
  }
}

MaterialAppearance MaterialView::appearance() const {
  return impl_->appearance;
}
Rect MaterialView::frame() const {
  return impl_->frame;
}
double MaterialView::frameCenterRotation() const {
  return impl_->rotation;
}
double MaterialView::cornerRadius() const {
  return impl_->cornerRadius;
}
double MaterialView::maskRadius() const {
  return impl_->mask.radius();
}
double MaterialView::alpha() const {
  return impl_->alpha;
}
Rect MaterialView::boundingBox() const {
  return rotatedBoundingBox(impl_->frame, impl_->rotation);
}

}  // namespace brindlet
