/*
 * Asks the clipboard manager to save our clipboard targets, then runs the main loop until the wait
 * is over. A GDK filter on a private window records the manager's reply in an Answer on the stack,
 * while a scheduled task records the time-out. The waiting loop checks both flags and the caller's
 * ownership test.
 */
#include "ClipboardManagerHandOff.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "MainQueue.h"

namespace brindlet {
namespace {

struct Answer {
  Atom managerSelection = None;
  bool answered = false;
};

// The manager's SelectionNotify for our SAVE_TARGETS request, whatever it says.
GdkFilterReturn onManagerEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == SelectionNotify && event->xselection.selection == answer->managerSelection) {
    answer->answered = true;
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

// Only has to be a window the reply can be addressed to, so it is input-only, one pixel in size
// and outside the screen.
struct RequestorWindow {
  GdkWindow* window = nullptr;
  explicit RequestorWindow(GdkDisplay* display) {
    GdkWindowAttr attributes{};
    attributes.x = -1;
    attributes.y = -1;
    attributes.width = 1;
    attributes.height = 1;
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_TEMP;
    window = gdk_window_new(gdk_screen_get_root_window(gdk_display_get_default_screen(display)),
                            &attributes, GDK_WA_X | GDK_WA_Y);
  }
  ~RequestorWindow() { gdk_window_destroy(window); }
  RequestorWindow(const RequestorWindow&) = delete;
  RequestorWindow& operator=(const RequestorWindow&) = delete;
};

}  // namespace

bool handOffToClipboardManager(GtkClipboard* clipboard, const std::vector<GdkAtom>& targets,
                               double seconds, const std::function<bool()>& stillOwned) {
  GdkDisplay* display = gtk_clipboard_get_display(clipboard);
  // The X11 check comes first because the atom lookup below works only on an X11 display.
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || targets.empty() ||
      !gdk_display_supports_clipboard_persistence(display)) {
    return false;  // no manager runs: nothing to wait for
  }
  RequestorWindow requestor(display);
  Answer answer;
  answer.managerSelection = gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD_MANAGER");
  // Installed before the request goes out, so the reply cannot slip past.
  gdk_window_add_filter(requestor.window, onManagerEvent, &answer);
  gdk_display_store_clipboard(display, requestor.window, GDK_CURRENT_TIME, targets.data(),
                              gint(targets.size()));
  gdk_display_flush(display);

  bool timedOut = false;
  ScheduledWork deadline = MainQueue::asyncAfter(seconds, [&timedOut] { timedOut = true; });
  while (!answer.answered && stillOwned() && !timedOut) {
    // Blocks until some event source is ready; the deadline's timer also ends a wait in which
    // nothing else happens.
    g_main_context_iteration(nullptr, TRUE);
  }
  // The filter holds a pointer to the local `answer`, so it must be gone before this function
  // returns.
  gdk_window_remove_filter(requestor.window, onManagerEvent, &answer);
  return answer.answered || !stillOwned();
}

}  // namespace brindlet
