#pragma once

// Drop arming and handling: the drop target over the fan, armed while a drag from another
// application nears the top edge, and the notes a drop makes.

#include <memory>
#include <vector>

#include "Desktop.h"
#include "DropTargetControl.h"
#include "ShellState.h"

namespace brindlet {

class Arrival;
class Bridge;
class DropTargetView;
class FanArming;
class FanControl;
class FanViews;
class PointerControl;
class PreviewCache;
class PrivateXConnection;
class SessionStore;
struct DroppedPayload;

class Drops : public DropTargetControl {
 public:
  // `pointer` (click-through over the open fan) is only stored here.
  Drops(Desktop& desktop, ShellState::DropWriter state, FanControl& fan, FanArming& fanArming,
        const FanViews& fanViews, Bridge& bridge, SessionStore& notes, PreviewCache& previews,
        Arrival& arrival, PointerControl& pointer);
  Drops(const Drops&) = delete;
  Drops& operator=(const Drops&) = delete;
  ~Drops() override;

  // Lays the drop target over the fan's panel (hidden until armed). Drag messages reach it
  // through `connection` when there is one.
  void buildDropView(std::shared_ptr<PrivateXConnection> connection);

  void armDropTarget(const Screen& screen) override;
  void disarmDropTarget() override;
  void handleDropHover(bool active);
  void handleDroppedPayloads(const std::vector<DroppedPayload>& payloads);

  // A drag is over the target or its drop is still being read: the panel must stay up.
  bool receivingDrag() const override;

 private:
  void tellPage(bool active);

  Desktop& desktop_;
  const ShellState& state_;
  ShellState::DropWriter write_;
  FanControl& fan_;
  FanArming& fanArming_;
  const FanViews& fanViews_;
  Bridge& bridge_;
  SessionStore& notes_;
  PreviewCache& previews_;
  Arrival& arrival_;
  PointerControl& pointer_;
  std::unique_ptr<DropTargetView> dropView_;
};

}  // namespace brindlet
