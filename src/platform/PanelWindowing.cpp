/*
 * Sets and reads a panel window's opacity and starts window-manager move drags, each with a
 * fallback when there is no window.
 */
#include "PanelWindowing.h"

#include <cmath>

#include "NotePanelInternals.h"

namespace brindlet {

void setPanelAlpha(NotePanel& panel, double alpha) {
  if (GtkWidget* window = panelWindow(panel)) {
    gtk_widget_set_opacity(window, alpha);
  }
}

double panelAlpha(const NotePanel& panel) {
  GtkWidget* window = panelWindow(panel);
  return window ? gtk_widget_get_opacity(window) : 1.0;
}

bool beginPanelMoveDrag(NotePanel& panel, const LocalEvent& press) {
  GtkWidget* window = panelWindow(panel);
  // The GdkWindow exists only once the widget is realized, and the drag needs it.
  if (!window || !gtk_widget_get_window(window)) {
    return false;
  }
  // Button 0 counts as 1.
  gtk_window_begin_move_drag(GTK_WINDOW(window), int(press.button ? press.button : 1),
                             int(std::lround(press.rootX)), int(std::lround(press.rootY)),
                             press.time);
  return true;
}

}  // namespace brindlet
