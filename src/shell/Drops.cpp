#include "Drops.h"

#include "Arrival.h"
#include "Bridge.h"
#include "BridgeMessages.h"
#include "DropTargetView.h"
#include "DroppedPayload.h"
#include "FanArming.h"
#include "FanControl.h"
#include "FanGeometry.h"
#include "FanViews.h"
#include "NotePanel.h"
#include "PointerControl.h"
#include "PreviewCache.h"
#include "SessionStore.h"
#include "Version.h"

namespace brindlet {

Drops::Drops(Desktop& desktop, ShellState::DropWriter state, FanControl& fan, FanArming& fanArming,
             const FanViews& fanViews, Bridge& bridge, SessionStore& notes, PreviewCache& previews,
             Arrival& arrival, PointerControl& pointer)
    : desktop_(desktop),
      state_(state.state()),
      write_(state),
      fan_(fan),
      fanArming_(fanArming),
      fanViews_(fanViews),
      bridge_(bridge),
      notes_(notes),
      previews_(previews),
      arrival_(arrival),
      pointer_(pointer) {}

Drops::~Drops() = default;

void Drops::buildDropView(std::shared_ptr<PrivateXConnection> connection) {
  if (fanViews_.panel() == nullptr) {
    return;
  }
  // The view lives here, so its callbacks never outlive this object.
  dropView_ = std::make_unique<DropTargetView>(
      *fanViews_.panel(),
      DropTargetView::Callbacks{
          .onDragHoverChanged = [this](bool hovering) { handleDropHover(hovering); },
          .onDropped =
              [this](const std::vector<DroppedPayload>& payloads) {
                handleDroppedPayloads(payloads);
              },
          // Pictures arrive with their note files written, so storing them here is a rename
          // each.
          .prepareNote = notes_.notePreparer()},
      std::move(connection));
}

bool Drops::receivingDrag() const {
  return dropView_ && dropView_->isReceivingDrag();
}

void Drops::tellPage(bool active) {
  bridge_.send(dropTargetMessage(active), fanViews_.view());
}

void Drops::armDropTarget(const Screen& screen) {
  if (state_.dropArmed() || fanViews_.panel() == nullptr) {
    return;
  }
  write_.setDropArmed(true);
  fanArming_.showForArming(screen, /*takesMouse=*/true);
  if (dropView_) {
    // Up to the very top of the screen, over a panel there: the drag that armed it is there.
    dropView_->arm(fan::dropEdgeBand(screen.frame, screen.visibleFrame));
  }
  tellPage(true);
}

void Drops::disarmDropTarget() {
  const bool wasArmed = state_.dropArmed();
  write_.setDropArmed(false);
  write_.setDropHovering(false);
  if (dropView_) {
    dropView_->disarm();
  }
  if (!wasArmed) {
    return;
  }
  tellPage(false);
  NotePanel* panel = fanViews_.panel();
  if (panel == nullptr) {
    return;
  }
  // Under X the button's release may come before the drop itself: the panel stays up for it.
  if (!state_.expanded() && !state_.arming() && !receivingDrag()) {
    panel->setIgnoresMouseEvents(true);
    panel->orderOut();
  } else {
    pointer_.updatePointerHitTest(desktop_.mouseLocation());
  }
}

void Drops::handleDropHover(bool active) {
  write_.setDropHovering(active);
  tellPage(active);
  if (active) {
    if (!state_.expanded()) {
      fan_.reveal(false, false);
    }
    return;
  }
  // The drag goes on elsewhere; pointer tracking disarms once it is far enough away.
  if (desktop_.pressedMouseButtons() != 0) {
    return;
  }
  disarmDropTarget();
  fan_.scheduleDismiss();
}

// Each payload on its own: one that fails is reported and the rest are still stored.
void Drops::handleDroppedPayloads(const std::vector<DroppedPayload>& payloads) {
  disarmDropTarget();
  const auto display = displayID(fan_.activeScreen());
  bool stored = false;
  for (const auto& payload : payloads) {
    try {
      if (const auto* text = payload.text()) {
        notes_.addText(text->text, display);
      } else if (const auto* image = payload.image()) {
        const auto item = image->prepared
                              ? notes_.commitPNG(*image->prepared, image->title, display,
                                                 image->width, image->height, image->fileStem)
                              : notes_.addPNG(image->pngData, image->title, display, image->width,
                                              image->height, image->fileStem);
        if (!image->thumbnail.empty()) {
          previews_.store(item.fileURL, image->thumbnail);
        }
      }
      stored = true;
    } catch (const std::exception& failure) {
      bridge_.error(failure);
    }
  }
  if (stored) {
    arrival_.arrived();
  }
}

}  // namespace brindlet
