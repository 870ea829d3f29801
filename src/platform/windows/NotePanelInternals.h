#pragma once

// The GTK side of a NotePanel, for other platform classes, GUI tests and benchmarks. The shell
// never includes this.

#include <gtk/gtk.h>

#include <optional>

#include "NotePanel.h"

namespace brindlet {

// Where an extra child widget lies relative to the web view.
enum class PanelLayer {
  UnderWebView,  // blur shapes
  OverWebView,   // the drop target
};

// The panel's GtkWindow; nullptr once the panel is closed.
GtkWidget* panelWindow(const NotePanel& panel);

// Where a note panel takes the pointer: its frame (global points), unless it lets clicks
// through. Nothing when the window is not a note panel's.
struct PanelPointerInput {
  Rect frame;
  bool ignoresMouseEvents = false;
};
std::optional<PanelPointerInput> panelPointerInput(GtkWidget* window);

// Extra child widgets (other platform classes), filling the panel. The panel keeps a reference
// while the child is in it.
void addPanelLayer(NotePanel& panel, GtkWidget* child, PanelLayer layer);
void removePanelLayer(NotePanel& panel, GtkWidget* child);

}  // namespace brindlet
