#include "NotePanel.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "GObjectPtr.h"
#include "Handles.h"
#include "NotePanelInternals.h"
#include "RunningApplication.h"
#include "Screens.h"
#include "WebViewInternals.h"

namespace brindlet {
namespace {

// On the panel's GtkWindow: its Impl, so code that walks GTK's toplevels can tell panels apart.
constexpr const char* kPanelKey = "brindlet-note-panel";

using ToplevelList = UniqueHandle<GList, g_list_free>;

}  // namespace

struct NotePanel::Impl {
  PanelLevel level = PanelLevel::Floating;
  GtkWidget* window = nullptr;    // owned by GTK's toplevel list until close()
  GtkWidget* overlay = nullptr;   // child of window
  GObjectPtr<GtkWidget> content;  // the web view's widget; its WebView may go first
  std::vector<GObjectPtr<GtkWidget>> under;
  std::vector<GObjectPtr<GtkWidget>> over;
  Rect frame;
  bool keyboardAccess = false;
  bool ignoresMouseEvents = false;
  bool concealed = false;
  bool holdsKeyboard = false;
  std::function<void()> onCloseRequest;

  // Stacking inside the overlay: layers under the web view, the web view, layers over it.
  void restack() {
    int index = 0;
    auto place = [&](GtkWidget* child) {
      if (child && gtk_widget_get_parent(child) == overlay) {
        gtk_overlay_reorder_overlay(GTK_OVERLAY(overlay), child, index++);
      }
    };
    for (auto& child : under) {
      place(child.get());
    }
    place(content.get());
    for (auto& child : over) {
      place(child.get());
    }
  }

  void addChild(GtkWidget* child) {
    gtk_widget_set_halign(child, GTK_ALIGN_FILL);
    gtk_widget_set_valign(child, GTK_ALIGN_FILL);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), child);
    gtk_widget_show(child);
  }

  void removeChild(GtkWidget* child) {
    if (overlay && gtk_widget_get_parent(child) == overlay) {
      gtk_container_remove(GTK_CONTAINER(overlay), child);
    }
  }

  void addLayer(GtkWidget* child, PanelLayer layer) {
    if (!window || !child) {
      return;
    }
    removeLayer(child);
    auto& list = layer == PanelLayer::UnderWebView ? under : over;
    list.push_back(GObjectPtr<GtkWidget>::retain(child));
    addChild(child);
    // Layers under the web view only show; the web view takes the pointer.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), child,
                                         layer == PanelLayer::UnderWebView);
    restack();
  }

  void removeLayer(GtkWidget* child) {
    for (auto* list : {&under, &over}) {
      auto it = std::find_if(list->begin(), list->end(),
                             [child](const GObjectPtr<GtkWidget>& c) { return c.get() == child; });
      if (it != list->end()) {
        removeChild(child);
        list->erase(it);
      }
    }
  }

  void applyFrame() {
    if (!window) {
      return;
    }
    Rect root = Screens::rootCoordinates().toRoot(frame);
    int width = std::max(1, int(std::lround(root.width)));
    int height = std::max(1, int(std::lround(root.height)));
    gtk_widget_set_size_request(overlay, width, height);
    gtk_window_resize(GTK_WINDOW(window), width, height);
    gtk_window_move(GTK_WINDOW(window), int(std::lround(root.x)), int(std::lround(root.y)));
  }

  void applyInputShape() {
    if (!window) {
      return;
    }
    if (ignoresMouseEvents || concealed) {
      auto empty = CairoRegionPtr::adopt(cairo_region_create());
      gtk_widget_input_shape_combine_region(window, empty.get());
    } else {
      gtk_widget_input_shape_combine_region(window, nullptr);
    }
  }

  static gboolean clearBackground(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;  // children draw on top
  }

  static gboolean configured(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->frame = Screens::rootCoordinates().fromRoot(
        Rect{double(event->x), double(event->y), double(event->width), double(event->height)});
    return FALSE;
  }

  // The window manager stacks a panel it maps under the focused window; the pop-up-menu level
  // goes over it again once mapped.
  static gboolean mappedAtPopupLevel(GtkWidget* window, GdkEvent*, gpointer) {
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window)) {
      gdk_window_raise(gdkWindow);
    }
    return FALSE;
  }

  // Window managers raise a window they focus: ours at the floating level must not cover the
  // pop-up-menu level then either.
  static gboolean focusedAtFloatingLevel(GtkWidget*, GdkEvent*, gpointer) {
    raisePopupLevel();
    return FALSE;
  }

  // Every shown panel of the pop-up-menu level, back above the floating ones.
  static void raisePopupLevel() {
    ToplevelList toplevels(gtk_window_list_toplevels());
    for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
      const auto* impl =
          static_cast<const Impl*>(g_object_get_data(G_OBJECT(item->data), kPanelKey));
      if (impl != nullptr && impl->level == PanelLevel::PopupMenu &&
          gtk_widget_get_mapped(impl->window)) {
        gdk_window_raise(gtk_widget_get_window(impl->window));
      }
    }
  }

  static gboolean deleteRequested(GtkWidget*, GdkEvent*, gpointer data) {
    auto handler = static_cast<Impl*>(data)->onCloseRequest;
    if (handler) {
      handler();
    }
    return TRUE;  // never let GTK destroy the window behind our back
  }
};

NotePanel::NotePanel(Rect frame, PanelLevel level) : impl_(std::make_unique<Impl>()) {
  impl_->level = level;
  impl_->frame = frame;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  impl_->window = window;
  GtkWindow* gtkWindow = GTK_WINDOW(window);
  gtk_window_set_decorated(gtkWindow, FALSE);
  gtk_window_set_resizable(gtkWindow, TRUE);
  gtk_widget_set_app_paintable(window, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
    gtk_widget_set_visual(window, rgba);
  }
  gtk_window_set_type_hint(gtkWindow, level == PanelLevel::PopupMenu
                                          ? GDK_WINDOW_TYPE_HINT_POPUP_MENU
                                          : GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_keep_above(gtkWindow, TRUE);
  gtk_window_stick(gtkWindow);
  gtk_window_set_skip_taskbar_hint(gtkWindow, TRUE);
  gtk_window_set_skip_pager_hint(gtkWindow, TRUE);
  gtk_window_set_focus_on_map(gtkWindow, FALSE);
  gtk_window_set_accept_focus(gtkWindow, FALSE);
  gtk_widget_add_events(window, GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(window, "draw", G_CALLBACK(Impl::clearBackground), nullptr);
  if (level == PanelLevel::PopupMenu) {
    g_signal_connect(window, "map-event", G_CALLBACK(Impl::mappedAtPopupLevel), nullptr);
  } else {
    g_signal_connect(window, "focus-in-event", G_CALLBACK(Impl::focusedAtFloatingLevel), nullptr);
  }
  g_signal_connect(window, "configure-event", G_CALLBACK(Impl::configured), impl_.get());
  g_signal_connect(window, "delete-event", G_CALLBACK(Impl::deleteRequested), impl_.get());
  g_object_set_data(G_OBJECT(window), kPanelKey, impl_.get());

  impl_->overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window), impl_->overlay);
  gtk_widget_show(impl_->overlay);

  impl_->applyFrame();
  // The application's key equivalents (Control+Q, the Edit keys) act in its windows.
  if (GtkApplication* application = runningApplication()) {
    gtk_window_set_application(gtkWindow, application);
  }
  // The GdkWindow must exist for input shapes and raising.
  gtk_widget_realize(window);
  if (level == PanelLevel::PopupMenu) {
    // A group of its own: window managers stack the members of one group together, and would
    // keep it under the floating panels of the application's group however it is raised.
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    gdk_window_set_group(gdkWindow, gdkWindow);
  }
}

NotePanel::~NotePanel() {
  close();
}

void NotePanel::setShowsInTaskbar(bool shows) {
  if (impl_->window) {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(impl_->window), !shows);
  }
}

void NotePanel::setKeyboardAccess(bool allowed) {
  impl_->keyboardAccess = allowed;
  if (impl_->window) {
    gtk_window_set_accept_focus(GTK_WINDOW(impl_->window), allowed);
  }
}

bool NotePanel::keyboardAccess() const {
  return impl_->keyboardAccess;
}

void NotePanel::setTitle(const std::string& title) {
  if (impl_->window) {
    gtk_window_set_title(GTK_WINDOW(impl_->window), title.c_str());
  }
}

void NotePanel::setFrame(Rect frame) {
  impl_->frame = frame;
  impl_->applyFrame();
}

Rect NotePanel::frame() const {
  return impl_->frame;
}

void NotePanel::orderFrontRegardless() {
  if (!impl_->window) {
    return;
  }
  impl_->applyFrame();
  gtk_widget_show(impl_->window);
  if (GdkWindow* gdkWindow = gtk_widget_get_window(impl_->window)) {
    gdk_window_raise(gdkWindow);
  }
  if (impl_->level != PanelLevel::PopupMenu) {
    Impl::raisePopupLevel();
  }
}

void NotePanel::makeKeyAndOrderFront() {
  if (!impl_->window) {
    return;
  }
  orderFrontRegardless();
  if (impl_->keyboardAccess) {
    gtk_window_present(GTK_WINDOW(impl_->window));
  }
}

void NotePanel::orderOut() {
  if (impl_->window) {
    gtk_widget_hide(impl_->window);
  }
}

void NotePanel::setConcealed(bool concealed) {
  impl_->concealed = concealed;
  if (!impl_->window) {
    return;
  }
  // The compositor's window opacity: the window draws as usual meanwhile. Not a shape, nor
  // GTK's own opacity, which an RGBA window paints itself: both leave the window undrawn, and
  // the first frame after lifting them would still be missing.
  if (GdkWindow* gdkWindow = gtk_widget_get_window(impl_->window)) {
    gdk_window_set_opacity(gdkWindow, concealed ? 0 : 1);
  }
  impl_->applyInputShape();
}

void NotePanel::setUnmanaged(bool unmanaged) {
  if (impl_->window) {
    if (GdkWindow* gdkWindow = gtk_widget_get_window(impl_->window)) {
      gdk_window_set_override_redirect(gdkWindow, unmanaged);
      // Beside the screens it keeps what it drew: where no compositor runs, a window moved onto
      // a screen would otherwise show nothing until it has drawn again.
      XSetWindowAttributes attributes{};
      attributes.backing_store = unmanaged ? WhenMapped : NotUseful;
      XChangeWindowAttributes(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow),
                              CWBackingStore, &attributes);
    }
  }
}

bool NotePanel::grabKeyboard() {
  if (!impl_->window || impl_->holdsKeyboard) {
    return impl_->holdsKeyboard;
  }
  GdkWindow* gdkWindow = gtk_widget_get_window(impl_->window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(impl_->window));
  if (gdkWindow == nullptr || seat == nullptr) {
    return false;
  }
  // Owner events: our other windows keep the keys they have the focus for.
  impl_->holdsKeyboard = gdk_seat_grab(seat, gdkWindow, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE, nullptr,
                                       nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  return impl_->holdsKeyboard;
}

void NotePanel::releaseKeyboard() {
  if (!impl_->window || !std::exchange(impl_->holdsKeyboard, false)) {
    return;
  }
  if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(impl_->window))) {
    gdk_seat_ungrab(seat);
  }
}

bool NotePanel::isVisible() const {
  return impl_->window && gtk_widget_get_visible(impl_->window);
}

void NotePanel::setIgnoresMouseEvents(bool ignores) {
  impl_->ignoresMouseEvents = ignores;
  impl_->applyInputShape();
}

bool NotePanel::ignoresMouseEvents() const {
  return impl_->ignoresMouseEvents;
}

void NotePanel::setContent(WebView* view) {
  GtkWidget* widget = view ? webViewWidget(*view) : nullptr;
  if (!impl_->window || widget == impl_->content.get()) {
    return;
  }
  if (impl_->content) {
    impl_->removeChild(impl_->content.get());
  }
  impl_->content = GObjectPtr<GtkWidget>::retain(widget);
  if (widget) {
    impl_->addChild(widget);
    impl_->restack();
  }
}

void NotePanel::setOnCloseRequest(std::function<void()> handler) {
  impl_->onCloseRequest = std::move(handler);
}

void NotePanel::close() {
  if (!impl_->window) {
    return;
  }
  // Take our children out first: their owners keep them alive beyond this window.
  setContent(nullptr);
  for (auto* list : {&impl_->under, &impl_->over}) {
    for (auto& child : *list) {
      impl_->removeChild(child.get());
    }
    list->clear();
  }
  releaseKeyboard();
  g_signal_handlers_disconnect_by_data(impl_->window, impl_.get());
  g_object_set_data(G_OBJECT(impl_->window), kPanelKey, nullptr);
  // Off the screen first, and the server told at once: a window that goes only with the
  // process (the quit may end it before the next flush) is destroyed while mapped, and
  // compositors can leave its last picture on the screen.
  gtk_widget_hide(impl_->window);
  gdk_display_flush(gtk_widget_get_display(impl_->window));
  gtk_widget_destroy(std::exchange(impl_->window, nullptr));
  impl_->overlay = nullptr;
}

class NotePanelAccess {
 public:
  static NotePanel::Impl& of(const NotePanel& panel) { return *panel.impl_; }
  static std::optional<PanelPointerInput> pointerInput(GtkWidget* window) {
    const auto* impl =
        static_cast<const NotePanel::Impl*>(g_object_get_data(G_OBJECT(window), kPanelKey));
    if (impl == nullptr) {
      return std::nullopt;
    }
    return PanelPointerInput{impl->frame, impl->ignoresMouseEvents || impl->concealed};
  }
};

GtkWidget* panelWindow(const NotePanel& panel) {
  return NotePanelAccess::of(panel).window;
}

std::optional<PanelPointerInput> panelPointerInput(GtkWidget* window) {
  return window != nullptr ? NotePanelAccess::pointerInput(window) : std::nullopt;
}

void addPanelLayer(NotePanel& panel, GtkWidget* child, PanelLayer layer) {
  NotePanelAccess::of(panel).addLayer(child, layer);
}

void removePanelLayer(NotePanel& panel, GtkWidget* child) {
  NotePanelAccess::of(panel).removeLayer(child);
}

}  // namespace brindlet
