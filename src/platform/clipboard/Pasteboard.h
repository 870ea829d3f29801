#pragma once

// A pasteboard: the system clipboard, or a private one of this process with the same behaviour
// (the testing mode's "app.brindlet.smoke").
//
// The change count goes up by one on every change of the contents: our own clears and writes
// (counted when they are made, so reading the count right after a write includes it) and every
// other client's copy. Observers hear of changes on a later main-loop turn, so a writer can
// note its own count first. Reads are asynchronous; their handlers run later on the main
// thread, and only while the pasteboard exists. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ImageLimits.h"

namespace brindlet {

struct PasteboardImage {
  std::string type;  // the MIME type it was read as ("image/png", "image/tiff", ...)
  std::vector<std::uint8_t> bytes;
};

// Keeps a change observer registered; dropping it ends the observation.
class PasteboardObservation {
 public:
  PasteboardObservation() = default;
  explicit PasteboardObservation(std::shared_ptr<std::function<void()>> observer)
      : observer_(std::move(observer)) {}

 private:
  std::shared_ptr<std::function<void()>> observer_;
};

class Pasteboard {
 public:
  using TextHandler = std::function<void(std::optional<std::string> text)>;
  using ImageHandler = std::function<void(std::optional<PasteboardImage> image)>;

  virtual ~Pasteboard() = default;

  // Empties the pasteboard and makes it ours.
  virtual void clearContents() = 0;
  // Add to what the last clear started.
  virtual void writeText(const std::string& text) = 0;
  // Offered as PNG, and as TIFF made from the PNG when a reader asks for that.
  virtual void writePNG(std::vector<std::uint8_t> png) = 0;
  // A file's URL, as a file manager's copy offers it (text/uri-list): a reference, never an
  // image.
  virtual void writeFileURL(const std::string& path) = 0;

  virtual long changeCount() const = 0;
  // False when the last change left the pasteboard without an owner (whoever copied quit or
  // gave it up): there is nothing to read then.
  virtual bool hasOwner() const { return true; }
  // `changed` runs on a later main-loop turn after the count moved (once for all the changes
  // of one turn), as long as the observation is kept.
  virtual PasteboardObservation observeChanges(std::function<void()> changed) = 0;

  // Hands what we wrote to the desktop's clipboard manager, so it stays on the clipboard after
  // we quit (as the platform's pasteboard keeps it). Waits for the manager to take it (1.5 s at
  // most); nothing without a manager, or when the contents are no longer ours.
  virtual void handOffToClipboardManager() {}

  virtual void readText(TextHandler done) = 0;
  // The first image form on offer: PNG, then TIFF, then any other format gdk-pixbuf reads.
  // Nothing when there is no image, or when it is larger than kMaxImageBytes (the desktop's
  // clipboard stops reading there).
  virtual void readImage(ImageHandler done) = 0;
};

// The desktop's clipboard (X11 CLIPBOARD selection). Needs GTK to be initialised.
std::unique_ptr<Pasteboard> makeGeneralPasteboard();
// A pasteboard that lives in this process only; the owner makes one per name and shares it.
std::unique_ptr<Pasteboard> makeNamedPasteboard(const std::string& name);

constexpr const char* kSmokePasteboardName = "app.brindlet.smoke";

}  // namespace brindlet
