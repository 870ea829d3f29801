#include "ClipboardManagerHandOff.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "GLibHolders.h"
#include "MainQueue.h"

namespace brindlet {
namespace {

// What the manager does while we wait, as seen in the X events that reach us.
struct Progress {
  Atom clipboard = None;
  Atom manager = None;
  Window requestor = None;
  std::set<Atom> wanted;
  std::set<Atom> asked;
  double lastActivity = 0;
  bool answered = false;
};

GdkFilterReturn onEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* progress = static_cast<Progress*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  switch (event->type) {
    case SelectionRequest:
      if (event->xselectionrequest.selection == progress->clipboard) {
        progress->lastActivity = MainQueue::now();
        if (progress->wanted.count(event->xselectionrequest.target) != 0) {
          progress->asked.insert(event->xselectionrequest.target);
        }
      }
      break;
    case PropertyNotify:
      // A large reply goes in pieces, each taken when the reader deletes the last one.
      progress->lastActivity = MainQueue::now();
      break;
    case SelectionNotify:
      if (event->xselection.selection == progress->manager &&
          event->xselection.requestor == progress->requestor) {
        // A refusal says only that this manager does not save on request: it may still be
        // reading because the owner changed.
        progress->answered = event->xselection.property != None;
        progress->lastActivity = MainQueue::now();
        return GDK_FILTER_REMOVE;
      }
      break;
    default:
      break;
  }
  return GDK_FILTER_CONTINUE;
}

class EventFilter {
 public:
  explicit EventFilter(Progress& progress) : progress_(progress) {
    gdk_window_add_filter(nullptr, onEvent, &progress_);
  }
  ~EventFilter() { gdk_window_remove_filter(nullptr, onEvent, &progress_); }
  EventFilter(const EventFilter&) = delete;
  EventFilter& operator=(const EventFilter&) = delete;

 private:
  Progress& progress_;
};

// The window SAVE_TARGETS is asked from: it carries the list of targets.
class RequestorWindow {
 public:
  explicit RequestorWindow(GdkDisplay* display) {
    GdkWindowAttr attributes{};
    attributes.x = -1;
    attributes.y = -1;
    attributes.width = 1;
    attributes.height = 1;
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_TEMP;
    window_ = gdk_window_new(gdk_screen_get_root_window(gdk_display_get_default_screen(display)),
                             &attributes, GDK_WA_X | GDK_WA_Y);
  }
  ~RequestorWindow() { gdk_window_destroy(window_); }
  RequestorWindow(const RequestorWindow&) = delete;
  RequestorWindow& operator=(const RequestorWindow&) = delete;

  GdkWindow* get() const { return window_; }

 private:
  GdkWindow* window_ = nullptr;
};

// The targets on offer, asked of GTK (answered inside the process), for at most `seconds`.
std::vector<GdkAtom> offeredTargets(GtkClipboard* clipboard, double seconds) {
  // Outlives this call when the answer comes late.
  auto answer = std::make_shared<std::optional<std::vector<GdkAtom>>>();
  auto* holder = new std::shared_ptr<std::optional<std::vector<GdkAtom>>>(answer);
  gtk_clipboard_request_targets(
      clipboard,
      [](GtkClipboard*, GdkAtom* atoms, gint count, gpointer data) {
        std::unique_ptr<std::shared_ptr<std::optional<std::vector<GdkAtom>>>> held(
            static_cast<std::shared_ptr<std::optional<std::vector<GdkAtom>>>*>(data));
        **held = std::vector<GdkAtom>(atoms, atoms + (atoms != nullptr ? count : 0));
      },
      holder);
  const double until = MainQueue::now() + seconds;
  ScheduledWork tick = MainQueue::every(0.02, [] {});
  while (!*answer && MainQueue::now() < until) {
    g_main_context_iteration(nullptr, TRUE);
  }
  std::vector<GdkAtom> kept;
  for (GdkAtom target : answer->value_or(std::vector<GdkAtom>{})) {
    GCharPtr name(gdk_atom_name(target));
    const std::string text = name ? name.get() : "";
    // The selection's own targets, answered by whoever owns it.
    if (text != "TARGETS" && text != "TIMESTAMP" && text != "MULTIPLE" && text != "SAVE_TARGETS" &&
        text != "DELETE" && text != "INSERT_PROPERTY" && text != "INSERT_SELECTION") {
      kept.push_back(target);
    }
  }
  return kept;
}

// The window of ours that holds `selection`, as the X server says now; none when another client
// holds it (GDK knows its window too, as a foreign one).
GdkWindow* holderHere(GdkDisplay* display, GdkAtom selection) {
  GdkWindow* window = gdk_selection_owner_get_for_display(display, selection);
  return window != nullptr && gdk_window_get_window_type(window) != GDK_WINDOW_FOREIGN ? window
                                                                                       : nullptr;
}

}  // namespace

bool handOffToClipboardManager(const ClipboardHandOff& handOff, const HandOffLimits& limits) {
  GdkDisplay* display = gtk_clipboard_get_display(handOff.clipboard);
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || handOff.targets.empty() ||
      !handOff.stillOwned() || !gdk_display_supports_clipboard_persistence(display)) {
    return false;  // no manager runs, or nothing of ours to keep: nothing to wait for
  }
  RequestorWindow requestor(display);
  Progress progress;
  progress.clipboard = gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD");
  progress.manager = gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD_MANAGER");
  progress.requestor = GDK_WINDOW_XID(requestor.get());
  for (GdkAtom target : handOff.targets) {
    progress.wanted.insert(gdk_x11_atom_to_xatom_for_display(display, target));
  }
  EventFilter filter(progress);

  // The new owner change first: the X server then handles it before the request below, so a
  // manager that answers the request takes the clipboard after it, never before.
  handOff.claimAgain();
  if (!handOff.stillOwned()) {
    return false;
  }
  gdk_display_store_clipboard(display, requestor.get(), GDK_CURRENT_TIME, handOff.targets.data(),
                              gint(handOff.targets.size()));
  gdk_display_flush(display);

  const double start = MainQueue::now();
  progress.lastActivity = start;
  // Wakes the loop to look at the clock while nothing else happens.
  ScheduledWork tick = MainQueue::every(0.02, [] {});
  for (;;) {
    if (progress.answered || !handOff.stillOwned()) {
      return true;
    }
    const double now = MainQueue::now();
    const double quiet = now - progress.lastActivity;
    if (progress.asked.size() == progress.wanted.size() && quiet >= limits.settleSeconds) {
      return true;
    }
    if (quiet >= limits.idleSeconds || now - start >= limits.seconds) {
      return false;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
}

bool handOffProcessClipboard(GtkClipboard* clipboard, const HandOffLimits& limits) {
  GdkDisplay* display = gtk_clipboard_get_display(clipboard);
  const GdkAtom selection = GDK_SELECTION_CLIPBOARD;
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) ||
      holderHere(display, selection) == nullptr ||
      !gdk_display_supports_clipboard_persistence(display)) {
    return false;
  }
  ClipboardHandOff handOff;
  handOff.clipboard = clipboard;
  handOff.targets = offeredTargets(clipboard, 0.2);
  handOff.stillOwned = [display, selection] { return holderHere(display, selection) != nullptr; };
  handOff.claimAgain = [display, selection] {
    if (GdkWindow* window = holderHere(display, selection)) {
      gdk_selection_owner_set_for_display(display, window, selection,
                                          gdk_x11_get_server_time(window), FALSE);
    }
  };
  return handOffToClipboardManager(handOff, limits);
}

void releaseProcessSelection(GdkDisplay* display, GdkAtom selection) {
  if (display != nullptr && GDK_IS_X11_DISPLAY(display) &&
      holderHere(display, selection) != nullptr) {
    gtk_clipboard_clear(gtk_clipboard_get_for_display(display, selection));
  }
}

}  // namespace brindlet
