/*
 * Lays an invisible event box over a panel's web view and turns left-button drags on it into
 * callbacks. Each size allocation asks the zones handler for rectangles and makes them the input
 * shape, so the zones follow the panel's size. A press sets the held flag, motion is reported
 * while it is set, and the release clears it. The box's signals carry a raw pointer to Impl, so
 * the destructor cuts them before Impl goes.
 */
#include "WindowDragSurface.h"

#include <gtk/gtk.h>

#include <cmath>

#include "GObjectPtr.h"
#include "NotePanelInternals.h"
#include "Screens.h"

namespace brindlet {

struct WindowDragSurface::Impl {
  Handlers handlers;
  GObjectPtr<GtkWidget> box;
  // True from a left press to its release; it keeps plain hovering from being reported as a drag.
  bool held = false;

  static Point globalPointer(double rootX, double rootY) {
    return Screens::rootCoordinates().fromRoot(Point{rootX, rootY});
  }

  // Only the zones take input; clicks elsewhere fall through to the web view below.
  static void allocated(GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->handlers.zones) {
      return;
    }
    // The region starts empty and replaces the former shape, so a handler that returns no zones
    // leaves nothing here that takes the pointer.
    auto region = CairoRegionPtr::adopt(cairo_region_create());
    for (const Rect& zone :
         self->handlers.zones(Size{double(allocation->width), double(allocation->height)})) {
      // Position and size are rounded separately, to the nearest integer: x 10.6 and width 20.4
      // become 11 and 20.
      const cairo_rectangle_int_t rect{int(std::lround(zone.x)), int(std::lround(zone.y)),
                                       int(std::lround(zone.width)), int(std::lround(zone.height))};
      cairo_region_union_rectangle(region.get(), &rect);
    }
    // An unrealized widget has no window yet, and its allocation sets no shape.
    if (GdkWindow* window = gtk_widget_get_window(widget)) {
      gdk_window_input_shape_combine_region(window, region.get(), 0, 0);
    }
  }

  static gboolean press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // GTK follows the second press of a double click with an extra GDK_2BUTTON_PRESS; skipping it
    // keeps one pressed call for each real press. TRUE still stops the event here.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) {
      return TRUE;
    }
    self->held = true;
    if (self->handlers.pressed) {
      self->handlers.pressed(globalPointer(event->x_root, event->y_root));
    }
    return TRUE;
  }

  static gboolean motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->held && self->handlers.dragged) {
      self->handlers.dragged(globalPointer(event->x_root, event->y_root));
    }
    return TRUE;
  }

  static gboolean release(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Another button's release during a drag must not end it.
    if (event->button == 1 && self->held) {
      self->held = false;
      if (self->handlers.released) {
        self->handlers.released();
      }
    }
    return TRUE;
  }
};

WindowDragSurface::WindowDragSurface(NotePanel& panel, Handlers handlers)
    : impl_(std::make_unique<Impl>()) {
  impl_->handlers = std::move(handlers);
  GtkWidget* box = gtk_event_box_new();
  // An input-only window of its own, so the input shape applies to this layer alone.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  gtk_event_box_set_above_child(GTK_EVENT_BOX(box), TRUE);
  gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                 GDK_POINTER_MOTION_MASK | GDK_BUTTON1_MOTION_MASK);
  // A new widget has a floating reference; holding our own keeps the box valid for the destructor
  // even after its container has let go of it.
  impl_->box = GObjectPtr<GtkWidget>::sink(box);
  g_signal_connect(box, "size-allocate", G_CALLBACK(Impl::allocated), impl_.get());
  g_signal_connect(box, "button-press-event", G_CALLBACK(Impl::press), impl_.get());
  g_signal_connect(box, "motion-notify-event", G_CALLBACK(Impl::motion), impl_.get());
  g_signal_connect(box, "button-release-event", G_CALLBACK(Impl::release), impl_.get());
  addPanelLayer(panel, box, PanelLayer::OverWebView);
}

WindowDragSurface::~WindowDragSurface() {
  GtkWidget* box = impl_->box.get();
  // All four handlers were connected with this data pointer, so one call removes them, before
  // taking the box out of its parent can set any of them off.
  g_signal_handlers_disconnect_by_data(box, impl_.get());
  if (GtkWidget* parent = gtk_widget_get_parent(box)) {
    gtk_container_remove(GTK_CONTAINER(parent), box);
  }
}

}  // namespace brindlet
