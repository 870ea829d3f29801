/*
 * Turns a recorded press into a move drag of the panel's GTK window.
 */
#include "PanelMoveDrag.h"

#include <gtk/gtk.h>

#include <cmath>

#include "NotePanelInternals.h"

namespace brindlet {

bool beginPanelMoveDrag(NotePanel& panel, const LocalEvent& mouseDown) {
  GtkWidget* window = panelWindow(panel);
  if (!window || !gtk_widget_get_window(window)) {
    return false;
  }
  // A recorded button of 0 is sent as 1, and a rootX of 10.6 becomes 11.
  gtk_window_begin_move_drag(GTK_WINDOW(window), int(mouseDown.button ? mouseDown.button : 1),
                             int(std::lround(mouseDown.rootX)), int(std::lround(mouseDown.rootY)),
                             mouseDown.time);
  return true;
}

}  // namespace brindlet
