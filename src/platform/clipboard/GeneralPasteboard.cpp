// The desktop clipboard: GTK's CLIPBOARD selection.
//
// The change count is ours: +1 for every owner change GDK reports (XFixes), which covers every
// other client's copy. Our own claims are counted at once when we make them; the owner change
// they cause arrives later from the server and is then not counted a second time.
//
// Nothing ever waits on the main loop: text and the list of offered types come through GTK's
// asynchronous requests; image contents, which may run to a hundred megabytes, are read on a
// worker thread over an X connection of its own (GTK would gather and copy them on the main
// loop), and stop as soon as they pass the largest image we take.
//
// An image read lasts as long as the owner it was asked of: the next owner change by another
// client abandons it, and any read ends after 30 s, so an owner that trickles its data forever
// holds up no later copy.
//
// The TIFF form of a PNG we put on the clipboard is made on a worker thread as soon as the PNG
// is written (GTK must answer a request from inside its handler). A reader that asks before it
// is ready waits a moment at most, then gets nothing for TIFF (the PNG is always there).

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "ClipboardManagerHandOff.h"
#include "GObjectPtr.h"
#include "Image.h"
#include "Pasteboard.h"
#include "PasteboardChanges.h"
#include "PasteboardContents.h"
#include "SelectionTransfer.h"
#include "SerialQueue.h"
#include "Thumbnail.h"
#include "TiffEncoder.h"

namespace brindlet {
namespace {

enum TargetInfo : guint { kTextInfo = 1, kPngInfo, kTiffInfo, kUriInfo };

// How long a TIFF request may wait for a form still being made: well under a frame's worth of
// stalls for the small pictures that finish within it.
constexpr auto kTiffWait = std::chrono::milliseconds(25);

// The TIFF form of one PNG, made on a worker.
class TiffForm {
 public:
  void finish(std::optional<std::vector<std::uint8_t>> bytes) {
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
    done_ = true;
    ready_.notify_all();
  }
  // The bytes once made (waiting up to kTiffWait); nothing when not ready or it failed.
  const std::vector<std::uint8_t>* await() {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, kTiffWait, [this] { return done_; });
    return done_ && bytes_ ? &*bytes_ : nullptr;
  }
  std::atomic<bool> cancelled = false;

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  bool done_ = false;
  std::optional<std::vector<std::uint8_t>> bytes_;
};

// Only PNGs that decode within the pixel budget get a TIFF form.
bool takesTiffForm(const std::vector<std::uint8_t>& png) {
  auto size = pngSize(png);
  return size && std::int64_t(size->width) * size->height <= kMaxImagePixels;
}

class GeneralPasteboard final : public Pasteboard {
 public:
  GeneralPasteboard() : state_(std::make_shared<State>()) {
    displayName_ = gdk_display_get_name(gdk_display_get_default());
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
    stopTiff();
    // GTK must not call back into contents that are going away.
    if (state_->owned) {
      gtk_clipboard_clear(state_->clipboard);
    }
  }

  void clearContents() override {
    stopTiff();
    state_->contents = {};
    claim();
  }

  void writeText(const std::string& text) override {
    state_->contents.text = text;
    claim();
  }

  void writePNG(std::vector<std::uint8_t> png) override {
    stopTiff();
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
    state_->contents.png = shared;
    if (takesTiffForm(*shared)) {
      auto form = std::make_shared<TiffForm>();
      state_->tiff = form;
      tiffMaker_.async([shared, form] { form->finish(tiffFromPNG(*shared, &form->cancelled)); });
    }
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
  bool hasOwner() const override { return state_->hasOwner; }

  // The forms marked storable at the last claim, to the desktop's clipboard manager. Only while
  // the clipboard holds what we wrote, or what a page of ours copied.
  void handOffToClipboardManager() override {
    GdkDisplay* display = gtk_clipboard_get_display(state_->clipboard);
    if (state_->owned) {
      ClipboardHandOff handOff;
      handOff.clipboard = state_->clipboard;
      handOff.targets = state_->storable;
      handOff.stillOwned = [state = std::weak_ptr<State>(state_)] {
        auto held = state.lock();
        return held && held->owned;
      };
      handOff.claimAgain = [this] { claim(); };
      brindlet::handOffToClipboardManager(handOff);
    } else {
      handOffProcessClipboard(state_->clipboard);
      releaseProcessSelection(display, GDK_SELECTION_CLIPBOARD);
    }
    releaseProcessSelection(display, GDK_SELECTION_PRIMARY);
  }

  PasteboardObservation observeChanges(std::function<void()> changed) override {
    return state_->changes.add(std::move(changed));
  }

  void readText(TextHandler done) override {
    auto* request = new TextRequest{state_, std::move(done)};
    gtk_clipboard_request_text(state_->clipboard, onText, request);
  }

  void readImage(ImageHandler done) override {
    auto* request = new ImageRequest{state_, std::move(done), this, state_->ownerReplaced};
    gtk_clipboard_request_targets(state_->clipboard, onTargets, request);
  }

 private:
  struct State {
    GtkClipboard* clipboard = nullptr;
    long count = 0;
    // As of the last change: someone holds the selection. Unknown at first, so assumed.
    bool hasOwner = true;
    // Our claims whose owner-change notice has not arrived yet.
    int pendingOwnClaims = 0;
    // True while the selection holds our contents (false once anyone else copies).
    bool owned = false;
    // The forms a clipboard manager keeps at quit, as of the last claim.
    std::vector<GdkAtom> storable;
    // Set when another client takes the selection: reads asked of the owner before are over.
    std::shared_ptr<std::atomic<bool>> ownerReplaced = std::make_shared<std::atomic<bool>>(false);
    // Set while we replace our own contents: GTK then clears the old ones first.
    bool claiming = false;
    PasteboardContents contents;
    // The TIFF form of contents.png, while it has one.
    std::shared_ptr<TiffForm> tiff;
    PasteboardChanges changes;
    SignalConnection ownerChange;
  };

  struct TextRequest {
    std::weak_ptr<State> state;
    TextHandler done;
  };

  struct ImageRequest {
    std::weak_ptr<State> state;
    ImageHandler done;
    GeneralPasteboard* pasteboard;  // valid while `state` is
    std::shared_ptr<const std::atomic<bool>> ownerReplaced;
  };

  // A TIFF form of earlier contents is no longer wanted.
  void stopTiff() {
    if (state_->tiff) {
      state_->tiff->cancelled = true;
      state_->tiff.reset();
    }
  }

  void claim() {
    State& state = *state_;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (state.contents.text) {
      gtk_target_list_add_text_targets(list, kTextInfo);
    }
    if (state.contents.png) {
      gtk_target_list_add(list, gdk_atom_intern_static_string(kPngType), 0, kPngInfo);
      if (state.tiff) {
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
    state.owned = claimed;
    if (claimed) {
      markStorable(table, count);
    }
    gtk_target_table_free(table, count);
    if (claimed) {
      state.hasOwner = true;
      ++state.count;
      ++state.pendingOwnClaims;
      state.changes.changed();
    }
  }

  // Everything on offer is kept by a clipboard manager at quit, except the TIFF form: it is
  // made only when asked for, and the PNG holds the same picture. Not marked with GTK, whose
  // own hand-off as it exits would wait ten seconds more for a manager that does not answer.
  void markStorable(const GtkTargetEntry* table, gint count) {
    state_->storable.clear();
    for (gint i = 0; table != nullptr && i < count; ++i) {
      if (table[i].info != kTiffInfo) {
        state_->storable.push_back(gdk_atom_intern(table[i].target, FALSE));
      }
    }
  }

  static void onGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
    auto* state = static_cast<State*>(user);
    auto& contents = state->contents;
    auto setBytes = [data](const std::vector<std::uint8_t>& bytes) {
      gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, bytes.data(),
                             gint(bytes.size()));
    };
    if (info == kTextInfo && contents.text) {
      gtk_selection_data_set_text(data, contents.text->c_str(), gint(contents.text->size()));
    } else if (info == kPngInfo && contents.png) {
      setBytes(*contents.png);
    } else if (info == kTiffInfo && state->tiff) {
      if (const auto* tiff = state->tiff->await()) {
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
      if (state->tiff) {
        state->tiff->cancelled = true;
        state->tiff.reset();
      }
    }
  }

  static void onOwnerChange(GtkClipboard*, GdkEvent* event, gpointer user) {
    auto* state = static_cast<State*>(user);
    GdkWindow* owner = event->owner_change.owner;
    bool ours = owner && gdk_window_get_window_type(owner) != GDK_WINDOW_FOREIGN;
    state->hasOwner = owner != nullptr;
    if (ours && state->pendingOwnClaims > 0) {
      --state->pendingOwnClaims;
      return;
    }
    state->ownerReplaced->store(true);
    state->ownerReplaced = std::make_shared<std::atomic<bool>>(false);
    ++state->count;
    state->changes.changed();
  }

  static void onText(GtkClipboard*, const gchar* text, gpointer user) {
    std::unique_ptr<TextRequest> request(static_cast<TextRequest*>(user));
    if (request->state.expired()) {
      return;
    }
    request->done(text ? std::optional<std::string>(text) : std::nullopt);
  }

  static void onTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer user) {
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
    request->pasteboard->readContents(*type, std::move(request->done),
                                      std::move(request->ownerReplaced));
  }

  void readContents(const std::string& type, ImageHandler done,
                    std::shared_ptr<const std::atomic<bool>> ownerReplaced) {
    SelectionRequest selection;
    selection.displayName = displayName_;
    selection.selection = "CLIPBOARD";
    selection.target = type;
    selection.maxBytes = kMaxImageBytes;
    selection.cancelled = [queue = &reader_, ownerReplaced = std::move(ownerReplaced)] {
      return ownerReplaced->load() || queue->isShuttingDown();
    };
    using Bytes = std::optional<std::vector<std::uint8_t>>;
    reader_.async<Bytes>(
        [selection = std::move(selection)]() -> Bytes {
          auto contents = readSelection(selection);
          return contents ? Bytes(std::move(contents->bytes)) : std::nullopt;
        },
        [state = std::weak_ptr<State>(state_), type, done = std::move(done)](Bytes bytes) {
          if (state.expired()) {
            return;
          }
          if (!bytes || bytes->empty()) {
            done(std::nullopt);
            return;
          }
          done(PasteboardImage{type, std::move(*bytes)});
        });
  }

  std::shared_ptr<State> state_;
  std::string displayName_;
  // Destroyed before the state: a TIFF form being made is cancelled first (see the destructor).
  SerialQueue tiffMaker_{"app.brindlet.clipboard-tiff"};
  // Last: destroyed first, so no read is running once the rest goes.
  SerialQueue reader_{"app.brindlet.clipboard-read"};
};

}  // namespace

std::unique_ptr<Pasteboard> makeGeneralPasteboard() {
  return std::make_unique<GeneralPasteboard>();
}

}  // namespace brindlet
