#pragma once

// The invisible drop view over the fan panel. The owner arms it while a drag from another
// application is at the top edge; it then reports hovering and the payloads of a drop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DroppedPayload.h"

namespace brindlet {

class DropDestination;
class NotePanel;

class DropTargetView {
 public:
  // Covers the whole panel above its web view, following its size; starts disarmed (hidden).
  explicit DropTargetView(NotePanel& panel);
  DropTargetView(const DropTargetView&) = delete;
  DropTargetView& operator=(const DropTargetView&) = delete;
  ~DropTargetView();

  // True when an acceptable drag enters; false when it leaves, ends or is dropped.
  std::function<void(bool hovering)> onDragHoverChanged;
  // The non-empty payloads of a drop, called after onDragHoverChanged(false).
  std::function<void(const std::vector<DroppedPayload>& payloads)> onDropped;

  // Shows the view so it takes drags. Disarming hides it; a drag already over it (or a drop
  // being read) still finishes and reports.
  void arm();
  void disarm();
  bool isArmed() const;
  // A drag hovers over the view or its drop is being read: the panel must stay on screen
  // until this turns false, even when disarmed.
  bool isReceivingDrag() const;

  // Extensions (lower case) of files that may become text notes.
  static const std::vector<std::string>& textExtensions();

 private:
  std::unique_ptr<DropDestination> destination_;
  std::vector<DroppedPayload> dropped_;  // the drop being read
};

}  // namespace brindlet
