#include "DropTargetView.h"

#include "DropDestination.h"
#include "DropRules.h"
#include "DroppedPayloadExtraction.h"

namespace brindlet {

DropTargetView::DropTargetView(NotePanel& panel)
    : destination_(std::make_unique<DropDestination>(panel)) {
  destination_->onHoverChanged = [this](bool hovering) {
    if (onDragHoverChanged) {
      onDragHoverChanged(hovering);
    }
  };
  // Kinds arrive in order; the first that yields anything ends the drop.
  destination_->onData = [this](const DropData& data) {
    switch (data.kind) {
      case DropDataKind::FileURIs:
        dropped_ = payloadsFromFileURIs(data.uris);
        break;
      case DropDataKind::ImageData:
        if (auto payload = payloadFromImageData(data.bytes)) {
          dropped_.push_back(std::move(*payload));
        }
        break;
      case DropDataKind::PlainText:
        if (auto payload = payloadFromPlainText(data.bytes)) {
          dropped_.push_back(std::move(*payload));
        }
        break;
    }
    return !dropped_.empty();
  };
  destination_->onDropEnded = [this](bool) {
    std::vector<DroppedPayload> payloads = std::move(dropped_);
    dropped_.clear();
    if (onDragHoverChanged) {
      onDragHoverChanged(false);
    }
    if (!payloads.empty() && onDropped) {
      onDropped(payloads);
    }
  };
}

DropTargetView::~DropTargetView() = default;

void DropTargetView::arm() {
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
