/*
 * Requests the PRIMARY text through GTK and passes the answer on, unless the object that asked has
 * been destroyed meanwhile.
 */
#include "PrimarySelection.h"

#include <gtk/gtk.h>

namespace brindlet {
namespace {

struct PendingRequest {
  // Weak, so that a waiting request does not itself keep the reader's flag alive.
  std::weak_ptr<bool> reader;
  PrimarySelection::TextHandler done;
};

void onText(GtkClipboard*, const gchar* text, gpointer data) {
  // Takes back what requestText allocated, freeing it on the early return too.
  std::unique_ptr<PendingRequest> request(static_cast<PendingRequest*>(data));
  if (request->reader.expired()) {
    return;
  }
  request->done(text ? std::optional<std::string>(text) : std::nullopt);
}

}  // namespace

PrimarySelection::PrimarySelection() : alive_(std::make_shared<bool>(true)) {}

PrimarySelection::~PrimarySelection() = default;

void PrimarySelection::requestText(TextHandler done) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    done(std::nullopt);
    return;
  }
  GtkClipboard* primary = gtk_clipboard_get_for_display(display, GDK_SELECTION_PRIMARY);
  gtk_clipboard_request_text(primary, &onText, new PendingRequest{alive_, std::move(done)});
}

}  // namespace brindlet
