#pragma once

// Clipboard image intake: while running, every image another application copies becomes a
// Payload handed to onImage on the main thread.
//
// The pasteboard's change count is compared twice a second; when it moved, the image on offer
// (PNG, TIFF, or any other format gdk-pixbuf reads) is read asynchronously, then decoded,
// re-encoded as PNG, thumbnailed and titled on the intake's own worker thread. A stop (or a stop
// and a new start) while that work is in flight voids its result. Whatever was on the clipboard
// when collection started is never taken, and nothing is reported on failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ApplicationName.h"
#include "MainQueue.h"
#include "SerialQueue.h"

namespace brindlet {

class Image;
class Pasteboard;

class ClipboardIntake {
 public:
  struct Payload {
    std::vector<std::uint8_t> pngData;
    std::string title;
    int width = 0;
    int height = 0;
    std::string thumbnailDataURI;  // may be empty
  };

  // Asked on the main thread when a change is seen: who is frontmost now.
  using FrontmostSource = std::function<std::optional<ApplicationIdentity>()>;

  static constexpr double kPollInterval = 0.5;
  static constexpr std::size_t kMaxImageBytes = 104'857'600;  // accepted at exactly this size
  static constexpr int kThumbnailEdge = 560;

  // The pasteboard must outlive the intake. Without a frontmost source, titles carry the
  // image's size.
  explicit ClipboardIntake(Pasteboard& clipboard, FrontmostSource frontmost = {});
  ClipboardIntake(const ClipboardIntake&) = delete;
  ClipboardIntake& operator=(const ClipboardIntake&) = delete;
  // Waits for an image being decoded, if any.
  ~ClipboardIntake();

  std::function<void(Payload)> onImage;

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
  FrontmostSource frontmost_;
  ScheduledWork timer_;
  long clipboardCount_ = 0;
  std::uint64_t generation_ = 0;
  bool running_ = false;
  // Handlers that come back later (pasteboard reads, worker results) hold this weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Last member: destroyed first, so no job is running once the rest goes.
  SerialQueue worker_{"app.brindlet.clipboard-decode"};
};

}  // namespace brindlet
