/*
 * Turns requests on a panel into GTK calls on its window, and GTK signals back into callbacks.
 * Each function asks panelWindow for the widget anew and does nothing, or gives a neutral answer,
 * when there is none. The watch connects two signals in its constructor with its heap-held Impl as
 * their data, so a panel that has no window at that moment is not watched.
 */
#include "PanelWindowing.h"

#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "NotePanelInternals.h"

namespace brindlet {

void setPanelKeepAbove(NotePanel& panel, bool above) {
  if (GtkWidget* window = panelWindow(panel)) {
    gtk_window_set_keep_above(GTK_WINDOW(window), above);
  }
}

void miniaturizePanel(NotePanel& panel) {
  if (GtkWidget* window = panelWindow(panel)) {
    gtk_window_iconify(GTK_WINDOW(window));
  }
}

void deminiaturizePanel(NotePanel& panel) {
  if (GtkWidget* window = panelWindow(panel)) {
    gtk_window_deiconify(GTK_WINDOW(window));
  }
}

bool panelIsMiniaturized(const NotePanel& panel) {
  GtkWidget* window = panelWindow(panel);
  GdkWindow* gdkWindow = window ? gtk_widget_get_window(window) : nullptr;
  // The GdkWindow exists once the widget is realized; before that the panel counts as not
  // minimised.
  return gdkWindow != nullptr && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED);
}

void setPanelAlpha(NotePanel& panel, double alpha) {
  if (GtkWidget* window = panelWindow(panel)) {
    gtk_widget_set_opacity(window, alpha);
  }
}

double panelAlpha(const NotePanel& panel) {
  GtkWidget* window = panelWindow(panel);
  return window ? gtk_widget_get_opacity(window) : 1.0;
}

struct PanelWindowWatch::Impl {
  // Members are destroyed in reverse order, so both connections go before the handlers they call.
  Handlers handlers;
  SignalConnection active;
  SignalConnection state;

  static void activeChanged(GObject* window, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->handlers.focusChanged) {
      self->handlers.focusChanged(gtk_window_is_active(GTK_WINDOW(window)));
    }
  }

  static gboolean stateChanged(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // changed_mask tells which bits flipped, not their old values: flipped and now clear means the
    // window was minimised until this event, flipped and now set means it has just been minimised.
    const bool wasIconified = event->changed_mask & GDK_WINDOW_STATE_ICONIFIED;
    const bool isIconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    if (wasIconified && !isIconified && self->handlers.deminiaturized) {
      self->handlers.deminiaturized();
    }
    // FALSE lets GTK's other handlers see the event.
    return FALSE;
  }
};

PanelWindowWatch::PanelWindowWatch(NotePanel& panel, Handlers handlers)
    : impl_(std::make_unique<Impl>()) {
  impl_->handlers = std::move(handlers);
  if (GtkWidget* window = panelWindow(panel)) {
    impl_->active =
        SignalConnection(window, g_signal_connect(window, "notify::is-active",
                                                  G_CALLBACK(Impl::activeChanged), impl_.get()));
    impl_->state =
        SignalConnection(window, g_signal_connect(window, "window-state-event",
                                                  G_CALLBACK(Impl::stateChanged), impl_.get()));
  }
}

PanelWindowWatch::~PanelWindowWatch() = default;

}  // namespace brindlet
