// A pasteboard private to this process (the testing mode's stand-in for the clipboard). Same
// counting as the general one; reads answer on a later main-loop turn, like GTK's requests.

#include <glib.h>

#include <memory>

#include "MainThreadPost.h"
#include "Pasteboard.h"
#include "PasteboardChanges.h"
#include "PasteboardContents.h"

namespace brindlet {
namespace {

// Writes change the state at once and then count it; reads look at the state only when their
// posted task runs, so a write made right after a read in the same turn shows up in that read's
// answer.
class NamedPasteboard final : public Pasteboard {
 public:
  explicit NamedPasteboard(std::string name) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
  }

  void clearContents() override {
    state_->contents = {};
    counted();
  }

  void writeText(const std::string& text) override {
    state_->contents.text = text;
    counted();
  }

  void writePNG(std::vector<std::uint8_t> png) override {
    state_->contents.png = std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
    counted();
  }

  void writeFileURL(const std::string& path) override {
    // Fails for a path that is not absolute, among others; contents and count then stay as they
    // were.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
      return;
    }
    // Adds, where text and PNG replace: a clear and two calls leave two URIs and a count three
    // higher.
    state_->contents.fileURIs.emplace_back(uri);
    g_free(uri);
    counted();
  }

  long changeCount() const override { return state_->count; }

  PasteboardObservation observeChanges(std::function<void()> changed) override {
    return changes_.add(std::move(changed));
  }

  void readText(TextHandler done) override {
    answerLater([done = std::move(done)](State& state) { done(state.contents.text); });
  }

  void readImage(ImageHandler done) override {
    answerLater([done = std::move(done)](State& state) {
      if (state.contents.png) {
        // The bytes are copied, so the handler's image survives a later clear.
        done(PasteboardImage{kPngType, *state.contents.png});
      } else {
        done(std::nullopt);
      }
    });
  }

 private:
  struct State {
    std::string name;
    long count = 0;
    PasteboardContents contents;
  };

  void counted() {
    ++state_->count;
    changes_.changed();
  }

  void answerLater(std::function<void(State&)> answer) {
    // The task holds the state weakly: once the pasteboard is gone, the handler is dropped
    // uncalled. The locked pointer keeps the state alive if the handler itself destroys the
    // pasteboard.
    postToMainThread([weak = std::weak_ptr<State>(state_), answer = std::move(answer)] {
      if (auto state = weak.lock()) {
        answer(*state);
      }
    });
  }

  std::shared_ptr<State> state_;
  PasteboardChanges changes_;
};

}  // namespace

std::unique_ptr<Pasteboard> makeNamedPasteboard(const std::string& name) {
  return std::make_unique<NamedPasteboard>(name);
}

}  // namespace brindlet
