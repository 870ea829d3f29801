// The desktop clipboard: GTK's CLIPBOARD selection.
//
// The change count is ours: +1 for every owner change GDK reports (XFixes), which covers every
// other client's copy. Our own claims are counted at once when we make them; the owner change
// they cause arrives later from the server and is then not counted a second time.
//
// Reads use GTK's asynchronous requests only, so a slow or dead clipboard owner never blocks
// the main loop.

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <memory>

#include "GObjectPtr.h"
#include "Pasteboard.h"
#include "PasteboardContents.h"
#include "Thumbnail.h"

namespace brindlet {
namespace {

enum TargetInfo : guint { kTextInfo = 1, kPngInfo, kTiffInfo, kUriInfo };

class GeneralPasteboard final : public Pasteboard {
 public:
  GeneralPasteboard() : state_(std::make_shared<State>()) {
    state_->clipboard =
        gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
    state_->ownerChange = SignalConnection(
        state_->clipboard, g_signal_connect(state_->clipboard, "owner-change",
                                            G_CALLBACK(onOwnerChange), state_.get()));
    // GTK asked the server for owner-change notices; send that now, or a copy made before our
    // next main-loop turn goes unseen.
    gdk_display_flush(gdk_display_get_default());
  }

  ~GeneralPasteboard() override {
    state_->ownerChange.disconnect();
    // GTK must not call back into contents that are going away.
    if (state_->owned) {
      gtk_clipboard_clear(state_->clipboard);
    }
  }

  void clearContents() override {
    state_->contents = {};
    claim();
  }

  void writeText(const std::string& text) override {
    state_->contents.text = text;
    claim();
  }

  void writePNG(std::vector<std::uint8_t> png) override {
    state_->contents.png = std::move(png);
    state_->contents.tiff.reset();
    state_->contents.tiffFailed = false;
    claim();
  }

  void writeFileURL(const std::string& path) override {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr) {
      // Only a relative path gets here: an offer no reader could use.
      g_clear_error(&error);
      return;
    }
    state_->contents.fileURIs.emplace_back(uri);
    g_free(uri);
    claim();
  }

  long changeCount() const override { return state_->count; }

  void readText(TextHandler done) override {
    auto* request = new TextRequest{state_, std::move(done)};
    gtk_clipboard_request_text(state_->clipboard, onText, request);
  }

  void readImage(ImageHandler done) override {
    auto* request = new ImageRequest{state_, std::move(done), {}};
    gtk_clipboard_request_targets(state_->clipboard, onTargets, request);
  }

 private:
  struct State {
    GtkClipboard* clipboard = nullptr;
    long count = 0;
    // Our claims whose owner-change notice has not arrived yet.
    int pendingOwnClaims = 0;
    // True while the selection holds our contents (false once anyone else copies).
    bool owned = false;
    // Set while we replace our own contents: GTK then clears the old ones first.
    bool claiming = false;
    PasteboardContents contents;
    SignalConnection ownerChange;
  };

  struct TextRequest {
    std::weak_ptr<State> state;
    TextHandler done;
  };

  struct ImageRequest {
    std::weak_ptr<State> state;
    ImageHandler done;
    std::string type;
  };

  void claim() {
    State& state = *state_;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (state.contents.text) {
      gtk_target_list_add_text_targets(list, kTextInfo);
    }
    if (state.contents.png) {
      gtk_target_list_add(list, gdk_atom_intern_static_string(kPngType), 0, kPngInfo);
      // The TIFF form is made when asked for; offered only for data that reads as a PNG.
      if (pngSize(*state.contents.png)) {
        gtk_target_list_add(list, gdk_atom_intern_static_string(kTiffType), 0, kTiffInfo);
      }
    }
    if (!state.contents.fileURIs.empty()) {
      gtk_target_list_add_uri_targets(list, kUriInfo);
    }
    gint count = 0;
    GtkTargetEntry* table = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    // An empty offer still takes the selection: that is what clearing means to other clients.
    GtkTargetEntry none{};
    state.claiming = true;
    gboolean claimed = gtk_clipboard_set_with_data(state.clipboard, table ? table : &none,
                                                   guint(count), onGet, onClear, &state);
    state.claiming = false;
    gtk_target_table_free(table, count);
    state.owned = claimed;
    if (claimed) {
      ++state.count;
      ++state.pendingOwnClaims;
    }
  }

  static void onGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
    auto& contents = static_cast<State*>(user)->contents;
    auto setBytes = [data](const std::vector<std::uint8_t>& bytes) {
      gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, bytes.data(),
                             gint(bytes.size()));
    };
    if (info == kTextInfo && contents.text) {
      gtk_selection_data_set_text(data, contents.text->c_str(), gint(contents.text->size()));
    } else if (info == kPngInfo && contents.png) {
      setBytes(*contents.png);
    } else if (info == kTiffInfo) {
      if (const auto* tiff = contents.tiffForm()) {
        setBytes(*tiff);
      }
    } else if (info == kUriInfo && !contents.fileURIs.empty()) {
      std::vector<gchar*> uris;
      for (auto& uri : contents.fileURIs) {
        uris.push_back(uri.data());
      }
      uris.push_back(nullptr);
      gtk_selection_data_set_uris(data, uris.data());
    }
  }

  static void onClear(GtkClipboard*, gpointer user) {
    auto* state = static_cast<State*>(user);
    if (!state->claiming) {
      state->owned = false;
      state->contents = {};
    }
  }

  static void onOwnerChange(GtkClipboard*, GdkEvent* event, gpointer user) {
    auto* state = static_cast<State*>(user);
    GdkWindow* owner = event->owner_change.owner;
    bool ours = owner && gdk_window_get_window_type(owner) != GDK_WINDOW_FOREIGN;
    if (ours && state->pendingOwnClaims > 0) {
      --state->pendingOwnClaims;
      return;
    }
    ++state->count;
  }

  static void onText(GtkClipboard*, const gchar* text, gpointer user) {
    std::unique_ptr<TextRequest> request(static_cast<TextRequest*>(user));
    if (request->state.expired()) {
      return;
    }
    request->done(text ? std::optional<std::string>(text) : std::nullopt);
  }

  static void onTargets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer user) {
    std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(user));
    if (request->state.expired()) {
      return;
    }
    std::vector<std::string> offered;
    for (gint i = 0; atoms && i < count; ++i) {
      GCharPtr name(gdk_atom_name(atoms[i]));
      offered.emplace_back(name.get());
    }
    auto type = preferredImageType(offered);
    if (!type) {
      request->done(std::nullopt);
      return;
    }
    request->type = *type;
    GdkAtom target = gdk_atom_intern(type->c_str(), FALSE);
    gtk_clipboard_request_contents(clipboard, target, onContents, request.release());
  }

  static void onContents(GtkClipboard*, GtkSelectionData* data, gpointer user) {
    std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(user));
    if (request->state.expired()) {
      return;
    }
    gint length = data ? gtk_selection_data_get_length(data) : -1;
    if (length <= 0) {
      request->done(std::nullopt);
      return;
    }
    const guchar* bytes = gtk_selection_data_get_data(data);
    request->done(PasteboardImage{request->type, std::vector<std::uint8_t>(bytes, bytes + length)});
  }

  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<Pasteboard> makeGeneralPasteboard() {
  return std::make_unique<GeneralPasteboard>();
}

}  // namespace brindlet
