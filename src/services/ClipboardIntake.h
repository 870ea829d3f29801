#pragma once

// Clipboard image intake: while running, every image another application copies becomes a
// Payload handed to onImage on the main thread.
//
// The pasteboard tells the intake when its change count moves (the desktop reports every owner
// change, so nothing is polled); when the count differs from the one last seen, the image on
// offer (PNG, TIFF, or any other format gdk-pixbuf reads) is read asynchronously, then decoded,
// re-encoded as PNG (a whole PNG within the pixel budget is kept as it came), thumbnailed,
// titled and, when the owner asks for it, written as a prepared note file on the intake's own
// worker thread. A stop (or a stop and a new start) while that
// work is in flight voids its result. Whatever was on the clipboard when collection started is
// never taken, and nothing is reported on failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ApplicationName.h"
#include "ImageLimits.h"
#include "JsonString.h"
#include "Pasteboard.h"
#include "SerialQueue.h"

namespace brindlet {

class Image;
class PreparedPNG;

class ClipboardIntake {
 public:
  struct Payload {
    // The PNG; empty when `prepared` holds it (the bytes are let go on the worker then).
    std::vector<std::uint8_t> pngData;
    std::string title;
    int width = 0;
    int height = 0;
    // Serialised for the pages on the worker: a megabyte escaped there, not on the main loop.
    JsonString thumbnailDataURI;  // may be empty
    // The note's file, written ahead when the owner set prepareNote; dropping it unused
    // deletes the file.
    std::shared_ptr<PreparedPNG> prepared;
  };

  // Asked on the main thread when a change is seen: who is frontmost now.
  using FrontmostSource = std::function<std::optional<ApplicationIdentity>()>;
  // Runs off the main thread with the PNG to store: the slow half of storing it.
  using NotePreparer = std::function<std::shared_ptr<PreparedPNG>(std::string_view png)>;

  struct Callbacks {
    // Every image taken.
    std::function<void(Payload)> onImage;
    // Given when payloads should come with their note file already written.
    NotePreparer prepareNote;
  };

  // The pasteboard must outlive the intake. Without a frontmost source, titles carry the
  // image's size.
  ClipboardIntake(Pasteboard& clipboard, Callbacks callbacks, FrontmostSource frontmost = {});
  ClipboardIntake(const ClipboardIntake&) = delete;
  ClipboardIntake& operator=(const ClipboardIntake&) = delete;
  // Waits for an image being decoded, if any.
  ~ClipboardIntake();

  // No effect when already running.
  void start();
  // Also fine when not running.
  void stop();
  bool running() const { return running_; }

  // The change count last seen. The owner sets it to the pasteboard's count after each write of
  // its own, so its own output is never collected.
  long clipboardCount() const { return clipboardCount_; }
  void setClipboardCount(long count) { clipboardCount_ = count; }

  // "data:image/png;base64,..." of the image scaled to fit maxEdge; empty on failure.
  static std::string encodeThumbnailDataURI(const Image& image, int maxEdge);
  // "<app> · HH:mm", or "<w>×<h> · HH:mm" without a usable name (none, blank, or this
  // application's own), or "PNG · HH:mm" without a size. Local time.
  static std::string formatImageTitle(const std::optional<std::string>& appName, int width,
                                      int height, std::chrono::system_clock::time_point date);

 private:
  void check();
  void imageRead(std::uint64_t generation, std::vector<std::uint8_t> bytes,
                 std::optional<ApplicationIdentity> frontmost);
  void deliver(std::uint64_t generation, Payload payload);

  Pasteboard& clipboard_;
  const Callbacks callbacks_;
  FrontmostSource frontmost_;
  PasteboardObservation changes_;
  long clipboardCount_ = 0;
  std::uint64_t generation_ = 0;
  bool running_ = false;
  // Handlers that come back later (pasteboard reads, worker results) hold this weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Last member: destroyed first, so no job is running once the rest goes.
  SerialQueue worker_{"app.brindlet.clipboard-decode"};
};

}  // namespace brindlet
