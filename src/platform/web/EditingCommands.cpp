/*
 * Translates an editing command into WebKit's name for it and sends that to the web view found by
 * searching upwards from the active window's focus widget.
 */
#include "EditingCommands.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace brindlet {
namespace {

const char* webKitCommand(EditingCommand command) {
  switch (command) {
    case EditingCommand::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case EditingCommand::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case EditingCommand::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case EditingCommand::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case EditingCommand::selectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  // Reached only by a value outside the enumerators; performEditingCommand turns the null into
  // false.
  return nullptr;
}

WebKitWebView* focusedWebView() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* link = windows; link != nullptr && found == nullptr; link = link->next) {
    GtkWindow* window = GTK_WINDOW(link->data);
    if (!gtk_window_is_active(window)) {
      continue;
    }
    // Starts at the focus widget itself, so a focused web view matches at once and a widget nested
    // in one matches through its parents.
    for (GtkWidget* widget = gtk_window_get_focus(window); widget != nullptr;
         widget = gtk_widget_get_parent(widget)) {
      if (WEBKIT_IS_WEB_VIEW(widget)) {
        found = WEBKIT_WEB_VIEW(widget);
        break;
      }
    }
  }
  // Frees the list links only: GTK owns the windows, and the returned view is borrowed.
  g_list_free(windows);
  return found;
}

}  // namespace

bool performEditingCommand(EditingCommand command) {
  WebKitWebView* view = focusedWebView();
  const char* name = webKitCommand(command);
  if (view == nullptr || name == nullptr) {
    return false;
  }
  // This call reports no outcome, so true means sent, not that anything changed.
  webkit_web_view_execute_editing_command(view, name);
  return true;
}

}  // namespace brindlet
