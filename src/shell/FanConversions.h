#pragma once

// The fan rules use their own display-free value types; these carry the shell's across.

#include "CardGeometry.h"
#include "Geometry.h"

namespace brindlet {

inline fan::Point toFan(Point point) {
  return {point.x, point.y};
}

inline fan::Rect toFan(const Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

inline Rect fromFan(const fan::Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// The fan's web view fills its panel: its frame inside the panel.
inline fan::Rect contentFrame(const Rect& panelFrame) {
  return {0, 0, panelFrame.width, panelFrame.height};
}

}  // namespace brindlet
