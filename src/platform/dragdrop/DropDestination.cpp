#include "DropDestination.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "GLibHolders.h"
#include "GObjectPtr.h"
#include "MainQueue.h"
#include "NotePanel.h"
#include "NotePanelInternals.h"
#include "Screens.h"
#include "SelectionTransfer.h"
#include "XdndRelay.h"

namespace brindlet {
namespace {

struct TargetListUnref {
  void operator()(GtkTargetList* list) const { gtk_target_list_unref(list); }
};
using TargetListPtr = std::unique_ptr<GtkTargetList, TargetListUnref>;

// Text targets we read ourselves, in order of preference: UTF-8, then Latin-1.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING",
                                        "text/plain"};

TargetListPtr targetsOf(DropDataKind kind) {
  TargetListPtr list(gtk_target_list_new(nullptr, 0));
  switch (kind) {
    case DropDataKind::FileURIs:
      gtk_target_list_add_uri_targets(list.get(), 0);
      break;
    case DropDataKind::ImageData:
      // PNG and TIFF first, then every other format the decoder reads.
      gtk_target_list_add(list.get(), gdk_atom_intern_static_string("image/png"), 0, 0);
      gtk_target_list_add(list.get(), gdk_atom_intern_static_string("image/tiff"), 0, 0);
      gtk_target_list_add_image_targets(list.get(), 0, FALSE);
      break;
    case DropDataKind::PlainText:
      for (const char* target : kTextTargets) {
        gtk_target_list_add(list.get(), gdk_atom_intern_static_string(target), 0, 0);
      }
      break;
  }
  return list;
}

constexpr DropDataKind kKindsInOrder[] = {DropDataKind::FileURIs, DropDataKind::ImageData,
                                          DropDataKind::PlainText};

// Per kind, the names of the types we take, best first.
std::vector<std::vector<std::string>> targetNamesByKind() {
  std::vector<std::vector<std::string>> names;
  for (DropDataKind kind : kKindsInOrder) {
    auto& kindNames = names.emplace_back();
    TargetListPtr list = targetsOf(kind);
    gint count = 0;
    GtkTargetEntry* entries = gtk_target_table_new_from_list(list.get(), &count);
    for (gint i = 0; i < count; ++i) {
      kindNames.emplace_back(entries[i].target);
    }
    gtk_target_table_free(entries, count);
  }
  return names;
}

// The URIs of a text/uri-list; when it was cut short, its last (partial) line is left out.
std::vector<std::string> urisOf(std::string text, bool cut) {
  if (cut) {
    const auto end = text.rfind('\n');
    text.resize(end == std::string::npos ? 0 : end + 1);
  }
  std::vector<std::string> uris;
  GStrvPtr list(g_uri_list_extract_uris(text.c_str()));
  for (char** uri = list.get(); uri && *uri; ++uri) {
    uris.emplace_back(*uri);
  }
  return uris;
}

// Text as UTF-8, up to its first NUL (as GTK reads text). Latin-1 for STRING.
std::optional<std::string> textOf(const std::string& target, std::string bytes) {
  bytes.resize(std::strlen(bytes.c_str()));
  if (target != "STRING") {
    return bytes;
  }
  gsize written = 0;
  GCharPtr converted(g_convert(bytes.data(), gssize(bytes.size()), "UTF-8", "ISO-8859-1", nullptr,
                               &written, nullptr));
  return converted ? std::optional<std::string>(std::string(converted.get(), written))
                   : std::nullopt;
}

}  // namespace

std::vector<DropDataKind> DropOffer::kinds() const {
  std::vector<DropDataKind> kinds;
  for (const auto& [kind, target] : targets_) {
    kinds.push_back(kind);
  }
  return kinds;
}

std::optional<DropData> DropOffer::fetch(DropDataKind kind, std::size_t maxBytes,
                                         const std::function<bool()>& cancelled) const {
  const auto offered = std::find_if(targets_.begin(), targets_.end(),
                                    [kind](const auto& entry) { return entry.first == kind; });
  if (offered == targets_.end()) {
    return std::nullopt;
  }
  const std::chrono::duration<double> left = deadline_ - std::chrono::steady_clock::now();
  if (left.count() <= 0) {
    return std::nullopt;
  }
  SelectionRequest request;
  request.displayName = displayName_;
  request.selection = "XdndSelection";
  request.target = offered->second;
  request.maxBytes = maxBytes;
  request.idleSeconds = left.count();
  request.wholeSeconds = left.count();
  request.cancelled = cancelled;
  request.time = time_;
  request.keepPrefix = kind == DropDataKind::FileURIs;
  auto contents = readSelection(request);
  if (!contents) {
    return std::nullopt;
  }
  DropData data;
  data.kind = kind;
  auto& bytes = contents->bytes;
  switch (kind) {
    case DropDataKind::FileURIs:
      data.uris = urisOf(std::string(bytes.begin(), bytes.end()), contents->cut);
      break;
    case DropDataKind::ImageData:
      data.image = std::move(bytes);
      break;
    case DropDataKind::PlainText: {
      auto text = textOf(offered->second, std::string(bytes.begin(), bytes.end()));
      if (!text) {
        return std::nullopt;
      }
      data.text = std::move(*text);
      break;
    }
  }
  return data;
}

struct DropDestination::Impl {
  DropDestination* owner = nullptr;
  GObjectPtr<GtkWidget> widget;
  // The strip along the top edge: a box in an override-redirect window of its own, which no
  // window manager stacks under its panels and docks. Destroyed with the destination.
  GtkWidget* edgeWindow = nullptr;
  GObjectPtr<GtkWidget> edgeBox;
  std::optional<Rect> edgeBand;
  bool wantShown = false;
  bool hovering = false;
  ScheduledWork pendingLeave;
  // Drops handed over and not finished yet, with their times.
  std::vector<std::pair<GObjectPtr<GdkDragContext>, guint>> reading;
  // Takes the drag messages for our windows first; none without a private connection.
  std::unique_ptr<XdndRelay> relay;
  GtkWidget* panelToplevel = nullptr;  // the panel's window, whose realizing we watch

  bool busy() const { return hovering || !reading.empty(); }

  void applyShown() {
    if (wantShown) {
      gtk_widget_show(widget.get());
      showEdge();
      return;
    }
    // The strip only takes drags: a drop being read needs it no more, and it must not keep
    // the top edge from clicks meanwhile.
    if (!hovering) {
      gtk_widget_hide(edgeWindow);
    }
    if (!busy()) {
      gtk_widget_hide(widget.get());
    }
  }

  void relayWindowOf(GtkWidget* realized) {
    if (relay) {
      relay->relayFor(realized);
    }
  }

  static void toplevelRealized(GtkWidget* toplevel, gpointer data) {
    static_cast<Impl*>(data)->relayWindowOf(toplevel);
  }

  // The strip and the panel's window (its XID is new each time it is realized).
  void startRelay(GtkWidget* toplevel, std::shared_ptr<PrivateXConnection> connection) {
    if (!connection) {
      return;
    }
    relay = std::make_unique<XdndRelay>(std::move(connection), targetNamesByKind());
    relayWindowOf(edgeWindow);
    panelToplevel = toplevel;
    g_signal_connect(toplevel, "realize", G_CALLBACK(toplevelRealized), this);
    if (gtk_widget_get_realized(toplevel)) {
      relayWindowOf(toplevel);
    }
  }

  // Over every other window, also those raised since it was shown.
  void showEdge() {
    if (!edgeBand) {
      gtk_widget_hide(edgeWindow);
      return;
    }
    const Rect root = Screens::rootCoordinates().toRoot(*edgeBand);
    const int width = std::max(1, int(std::lround(root.width)));
    const int height = std::max(1, int(std::lround(root.height)));
    gtk_widget_set_size_request(edgeBox.get(), width, height);
    gtk_window_resize(GTK_WINDOW(edgeWindow), width, height);
    gtk_window_move(GTK_WINDOW(edgeWindow), int(std::lround(root.x)), int(std::lround(root.y)));
    gtk_widget_show(edgeWindow);
    gdk_window_raise(gtk_widget_get_window(edgeWindow));
  }

  static gboolean clearEdge(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    return FALSE;
  }

  // A transparent drop box: hover, status and fetching are ours (no default handling).
  GObjectPtr<GtkWidget> newDropBox(GtkTargetList* targets) {
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_drag_dest_set(box, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_set_target_list(box, targets);
    g_signal_connect(box, "drag-motion", G_CALLBACK(motion), this);
    g_signal_connect(box, "drag-leave", G_CALLBACK(leave), this);
    g_signal_connect(box, "drag-drop", G_CALLBACK(drop), this);
    return GObjectPtr<GtkWidget>::sink(box);
  }

  void buildEdge(GtkTargetList* targets) {
    edgeWindow = gtk_window_new(GTK_WINDOW_POPUP);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(edgeWindow))) {
      gtk_widget_set_visual(edgeWindow, rgba);
    }
    gtk_widget_set_app_paintable(edgeWindow, TRUE);
    g_signal_connect(edgeWindow, "draw", G_CALLBACK(clearEdge), nullptr);
    edgeBox = newDropBox(targets);
    gtk_container_add(GTK_CONTAINER(edgeWindow), edgeBox.get());
    gtk_widget_show(edgeBox.get());
    gtk_widget_realize(edgeWindow);
  }

  bool offersAnything(GdkDragContext* context) {
    for (DropDataKind kind : kKindsInOrder) {
      if (gtk_drag_dest_find_target(widget.get(), context, targetsOf(kind).get()) != GDK_NONE) {
        return true;
      }
    }
    return false;
  }

  void endHover() {
    if (!hovering) {
      return;
    }
    hovering = false;
    applyShown();
    if (owner->onHoverChanged) {
      owner->onHoverChanged(false);
    }
  }

  void finish(GdkDragContext* context, bool taken) {
    const auto found = std::find_if(reading.begin(), reading.end(), [context](const auto& entry) {
      return entry.first.get() == context;
    });
    if (found == reading.end()) {
      return;  // finished already
    }
    gtk_drag_finish(context, taken, FALSE, found->second);
    reading.erase(found);
    applyShown();
  }

  static gboolean motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                         gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->offersAnything(context)) {
      gdk_drag_status(context, GdkDragAction(0), time);
      return TRUE;
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    self->pendingLeave.cancel();
    if (!self->hovering) {
      self->hovering = true;
      if (self->owner->onHoverChanged) {
        self->owner->onHoverChanged(true);
      }
    }
    return TRUE;
  }

  static void leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // GTK also sends a leave right before a drop; only a leave no drop follows is real.
    self->pendingLeave = MainQueue::async([self] { self->endHover(); });
  }

  static gboolean drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data);
};

gboolean DropDestination::Impl::drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                     gpointer data) {
  auto* self = static_cast<Impl*>(data);
  self->pendingLeave.cancel();
  self->hovering = false;
  std::vector<std::pair<DropDataKind, std::string>> targets;
  for (DropDataKind kind : kKindsInOrder) {
    GdkAtom target = gtk_drag_dest_find_target(self->widget.get(), context, targetsOf(kind).get());
    if (target != GDK_NONE) {
      GCharPtr name(gdk_atom_name(target));
      targets.emplace_back(kind, name.get());
    }
  }
  self->reading.emplace_back(GObjectPtr<GdkDragContext>::retain(context), time);
  // Disarmed before the drop came (the button's release may come first): the strip goes now.
  self->applyShown();
  if (!self->owner->onDrop) {
    self->finish(context, false);
    return TRUE;
  }
  // The finish holds the destination weakly: a drop still being read when it goes was already
  // finished by its destructor.
  std::weak_ptr<Impl> weak = self->owner->impl_;
  auto held = GObjectPtr<GdkDragContext>::retain(context);
  DropOffer offer(gdk_display_get_name(gtk_widget_get_display(self->widget.get())), time,
                  std::move(targets), std::chrono::steady_clock::now() + kDropReadTime);
  self->owner->onDrop(std::move(offer), [weak, held](bool taken) {
    if (auto impl = weak.lock()) {
      impl->finish(held.get(), taken);
    }
  });
  return TRUE;
}

DropDestination::DropDestination(NotePanel& panel, std::shared_ptr<PrivateXConnection> connection)
    : impl_(std::make_shared<Impl>()) {
  impl_->owner = this;
  TargetListPtr all(gtk_target_list_new(nullptr, 0));
  for (DropDataKind kind : kKindsInOrder) {
    TargetListPtr part = targetsOf(kind);
    gint count = 0;
    GtkTargetEntry* entries = gtk_target_table_new_from_list(part.get(), &count);
    gtk_target_list_add_table(all.get(), entries, guint(count));
    gtk_target_table_free(entries, count);
  }
  impl_->widget = impl_->newDropBox(all.get());
  GtkWidget* box = impl_->widget.get();
  addPanelLayer(panel, box, PanelLayer::OverWebView);
  gtk_widget_hide(box);
  impl_->buildEdge(all.get());
  impl_->startRelay(panelWindow(panel), std::move(connection));
}

DropDestination::~DropDestination() {
  impl_->relay.reset();
  GtkWidget* box = impl_->widget.get();
  // The panel may be gone already: only a living window is told.
  if (impl_->panelToplevel != nullptr && gtk_widget_get_toplevel(box) == impl_->panelToplevel) {
    g_signal_handlers_disconnect_by_data(impl_->panelToplevel, impl_.get());
  }
  g_signal_handlers_disconnect_by_data(box, impl_.get());
  g_signal_handlers_disconnect_by_data(impl_->edgeBox.get(), impl_.get());
  for (auto& [context, time] : impl_->reading) {
    gtk_drag_finish(context.get(), FALSE, FALSE, time);
  }
  impl_->reading.clear();
  // The panel may be gone already; take the widget out of whatever holds it.
  if (GtkWidget* parent = gtk_widget_get_parent(box)) {
    gtk_container_remove(GTK_CONTAINER(parent), box);
  }
  gtk_widget_destroy(std::exchange(impl_->edgeWindow, nullptr));
}

void DropDestination::setShown(bool shown) {
  impl_->wantShown = shown;
  impl_->applyShown();
}

void DropDestination::setEdgeBand(std::optional<Rect> band) {
  impl_->edgeBand = band;
  impl_->applyShown();
}

bool DropDestination::isShown() const {
  return impl_->wantShown;
}

bool DropDestination::isBusy() const {
  return impl_->busy();
}

}  // namespace brindlet
