#pragma once

// Where the fan's web view lies inside its panel.

#include "CardGeometry.h"
#include "Geometry.h"

namespace brindlet {

// The fan's web view fills its panel: its frame inside the panel.
inline fan::Rect contentFrame(const Rect& panelFrame) {
  return {0, 0, panelFrame.width, panelFrame.height};
}

}  // namespace brindlet
