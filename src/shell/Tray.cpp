#include "Tray.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "FanConversions.h"
#include "FanGeometry.h"
#include "NotePanel.h"
#include "WebView.h"

namespace brindlet {

Tray::Tray(Bridge& bridge) : bridge_(bridge) {}

Tray::~Tray() {
  close();
}

void Tray::close() {
  if (panel_) {
    panel_->close();
  }
}

// The status item and the popup arrive with the tray's own work.
void Tray::closeTray() {}
void Tray::updateStatusIndicator() {}
void Tray::setupMenu() {}

void Tray::updateTrayPointer(Point point) {
  if (!panel_ || !view_) {
    return;
  }
  const Rect panelFrame = panel_->frame();
  const auto page = fan::toPagePoint(point, panelFrame, contentFrame(panelFrame));
  bridge_.send(pointerMessage(page.inside ? std::optional<Point>(page.point) : std::nullopt),
               view_.get());
}

void Tray::windowMouseEvent(const LocalEvent& event) {
  if (event.kind == EventKind::leftMouseDown && panel_ && event.window != windowIdentity(*panel_)) {
    closeTray();
  }
}

}  // namespace brindlet
