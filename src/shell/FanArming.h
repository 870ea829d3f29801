#pragma once

// Edge hover and drop arming show the fan's panel on a screen without opening the fan, and hide
// it again (Fan does it).

#include "Desktop.h"

namespace brindlet {

class FanArming {
 public:
  virtual ~FanArming() = default;
  // Takes the mouse only for a drop.
  virtual void showForArming(const Screen& screen, bool takesMouse) = 0;
  virtual void hideUnlessExpanded() = 0;
};

}  // namespace brindlet
