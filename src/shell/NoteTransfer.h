#pragma once

// Notes leaving the fan: the full preview, copying to the clipboard and dragging out as files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "EventMonitor.h"
#include "FullPreviewCache.h"
#include "MainQueue.h"
#include "WebView.h"

namespace brindlet {

class Bridge;
class DragSession;
class Fan;
class ShellState;
class Pasteboard;
class SerialQueue;
struct InboxItem;

class NoteTransfer {
 public:
  struct Neighbours {
    // The last mouse event the monitors saw; drags start from it.
    std::function<std::optional<LocalEvent>()> lastMouse;
    // The smoke pasteboard in testing mode, else the desktop's clipboard.
    std::function<Pasteboard*()> pasteboard;
    // Our own clipboard write must not come back as a new clipboard image.
    std::function<void()> syncClipboardCount;
    // A note file's thumbnail when one is cached: the picture under a dragged image note.
    std::function<std::optional<std::string>(const std::filesystem::path&)> thumbnail;
  };

  NoteTransfer(Bridge& bridge, Fan& fan, ShellState& state, bool testing);
  NoteTransfer(const NoteTransfer&) = delete;
  NoteTransfer& operator=(const NoteTransfer&) = delete;
  ~NoteTransfer();
  void setNeighbours(Neighbours neighbours) { neighbours_ = std::move(neighbours); }

  // Throws when an image note's file cannot be read; the clipboard then keeps what it had.
  void copy(const InboxItem& item);
  void copyText(const std::string& text);
  // Computed off the main loop, delivered as "previewImage" if the view is still ready with the
  // same page when it is done. Previews made are kept within a budget of bytes (least recently
  // used first out) and made again when asked for after leaving; one that could not be made is
  // tried again at the next ask.
  void loadFullPreview(const InboxItem& item, WebView* view);
  // Full previews of notes no longer among these are dropped.
  void keepFullPreviews(const std::vector<InboxItem>& current);
  const FullPreviewCache& fullPreviews() const { return fullPreviews_; }
  void beginDrag(const InboxItem& item);
  void beginTextDrag(const std::string& text);
  bool dragInProgress() const { return drag_ != nullptr; }

  // Full previews computed so far (benchmarks and tests).
  std::size_t fullPreviewsComputed() const { return computed_; }

 private:
  struct Waiter {
    WebView* view;
    std::uint64_t readiness;
  };
  // A full preview being made, and the views waiting for it.
  struct Making {
    InboxItem note;
    std::vector<Waiter> waiting;
  };
  void deliver(const std::string& id, const std::string& source, const Waiter& waiter);
  void fullPreviewDone(const InboxItem& note, std::string source);
  void dragEnded();

  Bridge& bridge_;
  Fan& fan_;
  ShellState& state_;
  const bool testing_;
  Neighbours neighbours_;
  std::map<std::string, Making> making_;
  FullPreviewCache fullPreviews_;
  std::size_t computed_ = 0;
  std::unique_ptr<DragSession> drag_;
  ScheduledWork endedDrag_;
  std::unique_ptr<SerialQueue> previewQueue_;
};

// PNG bytes of an image in any format we decode. Throws StoreError invalidImage.
std::string imagePNG(std::span<const std::uint8_t> image);

}  // namespace brindlet
