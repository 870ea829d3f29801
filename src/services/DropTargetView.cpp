/*
 * Joins the drop destination to the owner's callbacks, with a worker queue between them. A drop
 * arrives through onDrop, is extracted on the worker, and its payloads then go to the source's
 * finish call and to dropRead. Arming only shows or hides the destination, which also answers
 * whether a drag is still in progress.
 */
#include "DropTargetView.h"

#include "DropDestination.h"
#include "DropRules.h"
#include "DroppedPayloadExtraction.h"

namespace brindlet {

DropTargetView::DropTargetView(NotePanel& panel, Callbacks callbacks,
                               std::shared_ptr<PrivateXConnection> connection)
    : callbacks_(std::move(callbacks)),
      destination_(std::make_unique<DropDestination>(panel, std::move(connection))) {
  destination_->onHoverChanged = [this](bool hovering) {
    if (callbacks_.onDragHoverChanged) {
      callbacks_.onDragHoverChanged(hovering);
    }
  };
  destination_->onDrop = [this](DropOffer offer, DropFinish finish) {
    using Payloads = std::vector<DroppedPayload>;
    // The worker gets only values; it touches nothing of the view.
    std::function<Payloads()> read = [this, offer = std::move(offer),
                                      prepare = callbacks_.prepareNote] {
      // Polled during extraction, so a fetch can give up once the queue is being torn down.
      return extractPayloads(offer, prepare, [this] { return worker_.isShuttingDown(); });
    };
    std::function<void(Payloads)> done = [this, finish = std::move(finish)](Payloads payloads) {
      // The source gets its answer before the owner's callbacks run.
      finish(!payloads.empty());
      dropRead(payloads);
    };
    worker_.async(std::move(read), std::move(done));
  };
}

DropTargetView::~DropTargetView() = default;

void DropTargetView::dropRead(const std::vector<DroppedPayload>& payloads) {
  if (callbacks_.onDragHoverChanged) {
    callbacks_.onDragHoverChanged(false);
  }
  if (!payloads.empty() && callbacks_.onDropped) {
    callbacks_.onDropped(payloads);
  }
}

void DropTargetView::arm(std::optional<Rect> edgeBand) {
  // Set before showing, so an earlier band is replaced first; without an argument it is cleared.
  destination_->setEdgeBand(edgeBand);
  destination_->setShown(true);
}

void DropTargetView::disarm() {
  destination_->setShown(false);
}

bool DropTargetView::isArmed() const {
  return destination_->isShown();
}

bool DropTargetView::isReceivingDrag() const {
  return destination_->isBusy();
}

const std::vector<std::string>& DropTargetView::textExtensions() {
  return drop::textExtensions();
}

}  // namespace brindlet
