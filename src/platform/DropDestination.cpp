/*
 * Receives drags over the note panel through an invisible event box and hands the dropped data to
 * the owner. Motion starts a hover, and a leave ends it a main-loop turn later unless more motion
 * or a drop cancels that. A drop queues one request per kind of data offered and fetches them one
 * at a time, until the owner's onData accepts one or the queue is empty. The shared Impl holds the
 * hover and the open drop, and either one delays hiding the widget.
 */
#include "DropDestination.h"

#include <gtk/gtk.h>

#include <deque>
#include <utility>

#include "GObjectPtr.h"
#include "MainQueue.h"
#include "NotePanel.h"
#include "NotePanelInternals.h"

namespace brindlet {
namespace {

struct TargetListUnref {
  void operator()(GtkTargetList* list) const { gtk_target_list_unref(list); }
};
using TargetListPtr = std::unique_ptr<GtkTargetList, TargetListUnref>;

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
      gtk_target_list_add_text_targets(list.get(), 0);
      break;
  }
  return list;
}

// Order of preference: a dragged image file that also offers text is tried as a file first.
constexpr DropDataKind kKindsInOrder[] = {DropDataKind::FileURIs, DropDataKind::ImageData,
                                          DropDataKind::PlainText};

}  // namespace

struct DropDestination::Impl {
  DropDestination* owner = nullptr;
  GObjectPtr<GtkWidget> widget;
  // The owner's last wish; the widget itself may stay visible longer while a drag is in progress.
  bool wantShown = false;
  bool hovering = false;
  ScheduledWork pendingLeave;

  // The drop being read.
  struct Request {
    DropDataKind kind;
    GdkAtom target;
  };
  // Set from the drop until gtk_drag_finish; also tells late data of an older drop from the
  // current one's.
  GObjectPtr<GdkDragContext> dropContext;
  guint dropTime = 0;
  // Requests not yet answered; the front one is being fetched.
  std::deque<Request> requests;

  bool busy() const { return hovering || dropContext; }

  // Hiding is put off while busy, since the widget is the drop target itself. The ends of a hover
  // and of a drop call this again to carry out the delayed hide.
  void applyShown() {
    if (wantShown) {
      gtk_widget_show(widget.get());
    } else if (!busy()) {
      gtk_widget_hide(widget.get());
    }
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

  // The drop handler calls this with false to start the first fetch, and `received` calls it with
  // the owner's verdict. If URIs and text are offered and the URIs are refused, the text is
  // fetched next; if that is refused too, the drop finishes as failed.
  void requestNextOrFinish(bool taken) {
    if (!taken && !requests.empty()) {
      gtk_drag_get_data(widget.get(), dropContext.get(), requests.front().target, dropTime);
      return;
    }
    // The third argument is FALSE because drops are copies: the source must not delete its data.
    gtk_drag_finish(dropContext.get(), taken, FALSE, dropTime);
    // The state is cleared before onDropEnded runs, so the owner no longer finds this drop counted
    // as busy.
    dropContext.reset();
    requests.clear();
    applyShown();
    if (owner->onDropEnded) {
      owner->onDropEnded(taken);
    }
  }

  static gboolean motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                         gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->offersAnything(context)) {
      // An action of 0 tells the source that a drop here would be refused.
      gdk_drag_status(context, GdkDragAction(0), time);
      return TRUE;
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    // Motion after a leave means the drag is still here, so the queued end of the hover is
    // dropped.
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

  static gboolean drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->pendingLeave.cancel();
    // No onHoverChanged(false) is sent here; the owner learns the outcome from onDropEnded.
    self->hovering = false;
    // A new drop replaces one still being read; the old source is told that its drop failed.
    if (self->dropContext) {
      gtk_drag_finish(self->dropContext.get(), FALSE, FALSE, self->dropTime);
    }
    self->dropContext = GObjectPtr<GdkDragContext>::retain(context);
    self->dropTime = time;
    self->requests.clear();
    for (DropDataKind kind : kKindsInOrder) {
      GdkAtom target =
          gtk_drag_dest_find_target(self->widget.get(), context, targetsOf(kind).get());
      if (target != GDK_NONE) {
        // The target is fixed now, so later fetches need not search the context again.
        self->requests.push_back({kind, target});
      }
    }
    self->requestNextOrFinish(false);
    return TRUE;
  }

  static void received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                       guint, guint, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Ignores data that belongs to a replaced or finished drop.
    if (context != self->dropContext.get() || self->requests.empty()) {
      return;
    }
    DropData dropped;
    dropped.kind = self->requests.front().kind;
    // Removed before the owner is asked, so on a refusal the front is already the next request.
    self->requests.pop_front();
    switch (dropped.kind) {
      case DropDataKind::FileURIs: {
        GStrvPtr uris(gtk_selection_data_get_uris(selection));
        // A selection without URIs gives null; the owner then gets an empty list and can refuse
        // it.
        for (char** uri = uris.get(); uri && *uri; ++uri) {
          dropped.uris.emplace_back(*uri);
        }
        break;
      }
      case DropDataKind::ImageData: {
        gint length = gtk_selection_data_get_length(selection);
        // These bytes belong to the selection, so they are copied, while the URIs and text in the
        // other cases are allocated for us and freed by their holders.
        const guchar* bytes = gtk_selection_data_get_data(selection);
        if (length > 0 && bytes) {
          dropped.bytes.assign(reinterpret_cast<const char*>(bytes), std::size_t(length));
        }
        break;
      }
      case DropDataKind::PlainText: {
        GCharPtr text(reinterpret_cast<char*>(gtk_selection_data_get_text(selection)));
        if (text) {
          dropped.bytes = text.get();
        }
        break;
      }
    }
    // Without an onData handler every kind counts as refused.
    bool taken = self->owner->onData ? self->owner->onData(dropped) : false;
    self->requestNextOrFinish(taken);
  }
};

DropDestination::DropDestination(NotePanel& panel) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  GtkWidget* box = gtk_event_box_new();
  // Without a visible window the box draws nothing of its own, so the web view beneath shows
  // through.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  // Our own reference keeps the widget valid for the destructor even when the panel has gone
  // first.
  impl_->widget = GObjectPtr<GtkWidget>::sink(box);

  TargetListPtr all(gtk_target_list_new(nullptr, 0));
  // Joins the lists of all kinds into one; the table is only a temporary copy for the transfer,
  // freed right after.
  for (DropDataKind kind : kKindsInOrder) {
    TargetListPtr part = targetsOf(kind);
    gint count = 0;
    GtkTargetEntry* entries = gtk_target_table_new_from_list(part.get(), &count);
    gtk_target_list_add_table(all.get(), entries, guint(count));
    gtk_target_table_free(entries, count);
  }
  // No default handling: hover, status and fetching are ours.
  gtk_drag_dest_set(box, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
  // The widget takes its own reference to the list, so `all` may release its one on return.
  gtk_drag_dest_set_target_list(box, all.get());

  g_signal_connect(box, "drag-motion", G_CALLBACK(Impl::motion), impl_.get());
  g_signal_connect(box, "drag-leave", G_CALLBACK(Impl::leave), impl_.get());
  g_signal_connect(box, "drag-drop", G_CALLBACK(Impl::drop), impl_.get());
  g_signal_connect(box, "drag-data-received", G_CALLBACK(Impl::received), impl_.get());

  addPanelLayer(panel, box, PanelLayer::OverWebView);
  gtk_widget_hide(box);
}

DropDestination::~DropDestination() {
  GtkWidget* box = impl_->widget.get();
  // The handlers hold a raw pointer to Impl, so they go before it does.
  g_signal_handlers_disconnect_by_data(box, impl_.get());
  // Closes a drop still being read, so its source is not left waiting; onDropEnded is not called
  // for it.
  if (impl_->dropContext) {
    gtk_drag_finish(impl_->dropContext.get(), FALSE, FALSE, impl_->dropTime);
  }
  // The panel may be gone already; take the widget out of whatever holds it.
  if (GtkWidget* parent = gtk_widget_get_parent(box)) {
    gtk_container_remove(GTK_CONTAINER(parent), box);
  }
}

void DropDestination::setShown(bool shown) {
  impl_->wantShown = shown;
  impl_->applyShown();
}

// Reports the wish, so it can be false while the widget is still visible for a running drag.
bool DropDestination::isShown() const {
  return impl_->wantShown;
}

bool DropDestination::isBusy() const {
  return impl_->busy();
}

}  // namespace brindlet
