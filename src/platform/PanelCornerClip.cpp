/*
 * Rounds a GTK window's corners by clipping its cairo context in a "draw" handler, which reads the
 * radius from the Impl that also holds the signal connection.
 */
#include "PanelCornerClip.h"

#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "NotePanelInternals.h"
#include "RoundedMask.h"

namespace brindlet {

struct PanelCornerClip::Impl {
  double radius = 0;
  SignalConnection draw;

  // Runs before the window's own drawing, which, children included, inherits the clip.
  static gboolean clip(GtkWidget* window, cairo_t* cr, gpointer data) {
    const auto* self = static_cast<const Impl*>(data);
    // The size is read at each draw, so the clip follows a resize.
    traceRoundedRectangle(cr, gtk_widget_get_allocated_width(window),
                          gtk_widget_get_allocated_height(window), self->radius);
    cairo_clip(cr);
    // FALSE lets the emission go on to the window's own drawing; TRUE would end it here.
    return FALSE;
  }
};

PanelCornerClip::PanelCornerClip(NotePanel& panel, double radius)
    : impl_(std::make_unique<Impl>()) {
  impl_->radius = radius;
  if (GtkWidget* window = panelWindow(panel)) {
    impl_->draw = SignalConnection(
        window, g_signal_connect(window, "draw", G_CALLBACK(Impl::clip), impl_.get()));
    gtk_widget_queue_draw(window);
  }
}

PanelCornerClip::~PanelCornerClip() = default;

double PanelCornerClip::radius() const {
  return impl_->radius;
}

}  // namespace brindlet
