#pragma once

// Notes leaving the fan: the full preview, copying to the clipboard and dragging out as files.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "EventMonitor.h"
#include "FullPreviewCache.h"
#include "MainQueue.h"
#include "SessionStore.h"
#include "ShellState.h"
#include "WebView.h"

namespace brindlet {

class Bridge;
class ClipboardControl;
class DragSession;
class FanControl;
class FanViews;
class PointerControl;
class PreviewCache;
class SerialQueue;
struct InboxItem;

class NoteTransfer {
 public:
  // Only stored here: drags start from the last mouse event `pointer`'s monitors saw; copies go
  // through `clipboard`, which marks them as ours, so they never come back as notes; a note
  // file's cached thumbnail in `previews` is the picture under a dragged image note.
  NoteTransfer(Bridge& bridge, FanControl& fan, const FanViews& fanViews,
               ShellState::DragWriter state, const PointerControl& pointer,
               ClipboardControl& clipboard, const PreviewCache& previews);
  NoteTransfer(const NoteTransfer&) = delete;
  NoteTransfer& operator=(const NoteTransfer&) = delete;
  ~NoteTransfer();

  // Throws when an image note's file cannot be read; the clipboard then keeps what it had.
  void copy(const InboxItem& item);
  // Computed off the main loop, delivered as "previewImage" if the view is still ready with the
  // same page when it is done. Previews made are kept within a budget of bytes (least recently
  // used first out) and made again when asked for after leaving; one that could not be made is
  // tried again at the next ask.
  void loadFullPreview(const InboxItem& item, WebView* view);
  // Full previews of notes no longer among these are dropped.
  void keepFullPreviews(const std::vector<InboxItem>& current);
  // `fileHold` keeps the note's file until the drag ends, whatever happens to the note.
  void beginDrag(const InboxItem& item, NoteFileHold fileHold);
  void beginTextDrag(const std::string& text);

 private:
  std::optional<LocalEvent> heldPress() const;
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
  FanControl& fan_;
  const FanViews& fanViews_;
  const ShellState& state_;
  ShellState::DragWriter write_;
  const PointerControl& pointer_;
  ClipboardControl& clipboard_;
  const PreviewCache& previews_;
  std::map<std::string, Making> making_;
  FullPreviewCache fullPreviews_;
  std::unique_ptr<DragSession> drag_;
  NoteFileHold draggedFile_;
  ScheduledWork endedDrag_;
  std::unique_ptr<SerialQueue> previewQueue_;
};

// PNG bytes of an image in any format we decode. Throws StoreError invalidImage.
std::string imagePNG(std::span<const std::uint8_t> image);

}  // namespace brindlet
