#pragma once

// Drop arming and handling: the drop target over the fan, armed while a drag nears the top edge.

#include <vector>

#include "Desktop.h"

namespace brindlet {

struct DroppedPayload;

class Drops {
 public:
  void armDropTarget(const Screen& screen);
  void disarmDropTarget();
  void handleDropHover(bool hovering);
  void handleDroppedPayloads(const std::vector<DroppedPayload>& payloads);

  bool armed() const { return armed_; }
  bool hovering() const { return hovering_; }

 private:
  bool armed_ = false;
  bool hovering_ = false;
};

}  // namespace brindlet
