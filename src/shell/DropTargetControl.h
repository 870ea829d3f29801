#pragma once

// What the fan and pointer tracking ask of the drop target (Drops does it).

#include "Desktop.h"

namespace brindlet {

class DropTargetControl {
 public:
  virtual ~DropTargetControl() = default;
  virtual void armDropTarget(const Screen& screen) = 0;
  virtual void disarmDropTarget() = 0;
  // A drag is over the drop target or its drop is still being read.
  virtual bool receivingDrag() const = 0;
};

}  // namespace brindlet
