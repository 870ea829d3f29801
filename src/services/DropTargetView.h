#pragma once

// The invisible drop view over the fan panel. The owner arms it while a drag from another
// application is at the top edge; it then reports hovering and the payloads of a drop. A drop
// is read and turned into payloads on a worker thread of its own, so the main loop never waits
// on the drag source or on decoding; the source learns that the drop is finished (and whether
// anything was taken) when that work is done.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DroppedPayload.h"
#include "Geometry.h"
#include "SerialQueue.h"

namespace brindlet {

class DropDestination;
class NotePanel;
class PrivateXConnection;

class DropTargetView {
 public:
  struct Callbacks {
    // True when an acceptable drag enters; false when it leaves, ends or is dropped (for a
    // drop, once it has been read).
    std::function<void(bool hovering)> onDragHoverChanged;
    // The non-empty payloads of a drop, called after onDragHoverChanged(false).
    std::function<void(const std::vector<DroppedPayload>& payloads)> onDropped;
    // Given when image payloads should come with their note file already written (on the
    // worker).
    std::function<std::shared_ptr<PreparedPNG>(std::string_view png)> prepareNote;
  };

  // Covers the whole panel above its web view, following its size; starts disarmed (hidden).
  // With our private connection, drags that offer endless lists of types cannot hold it up.
  DropTargetView(NotePanel& panel, Callbacks callbacks,
                 std::shared_ptr<PrivateXConnection> connection = nullptr);
  DropTargetView(const DropTargetView&) = delete;
  DropTargetView& operator=(const DropTargetView&) = delete;
  ~DropTargetView();

  // Shows the view so it takes drags, also in `edgeBand` (global points): the strip along the
  // top edge of the screen, over whatever panel lies there. Disarming hides it; a drag already
  // over it (or a drop being read) still finishes and reports.
  void arm(std::optional<Rect> edgeBand = std::nullopt);
  void disarm();
  bool isArmed() const;
  // A drag hovers over the view or its drop is being read: the panel must stay on screen
  // until this turns false, even when disarmed.
  bool isReceivingDrag() const;

  // Extensions (lower case) of files that may become text notes.
  static const std::vector<std::string>& textExtensions();

 private:
  void dropRead(const std::vector<DroppedPayload>& payloads);

  const Callbacks callbacks_;
  std::unique_ptr<DropDestination> destination_;
  // Last: destroyed first, so no drop is being read once the rest goes (a drop left unread is
  // finished as not taken).
  SerialQueue worker_{"app.brindlet.drop-read"};
};

}  // namespace brindlet
